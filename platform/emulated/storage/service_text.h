// Small helpers shared by the emulated device services: journal arguments
// and device states kept as meta rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::emulated {

// "0x%X".
std::string Hex(uint64_t value);
// A word of a journal line: quoted when empty or holding blanks.
std::string JournalWord(std::u16string_view text);
// A meta row read as a number; fallback when missing or not a number.
int64_t ReadMetaNumber(std::string_view name, int64_t fallback);
bool WriteMetaNumber(std::string_view name, int64_t value);

}  // namespace platform::emulated

namespace platform::emulated {

// A salted, slow one-way hash of a secret (a PIN, a password), in
// libsodium's self-describing text form: what the device keeps instead of
// the secret itself.
std::string SecretDigest(std::u16string_view secret);
// Whether secret is the one that digest was made from.
bool SecretMatches(std::u16string_view secret, std::string_view digest);

}  // namespace platform::emulated
