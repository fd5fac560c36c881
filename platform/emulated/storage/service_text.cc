/*
 * Formats journal arguments, keeps numbers as text in meta rows, and hashes and checks secrets
 * with libsodium. SecretDigest and SecretMatches must convert the secret in the same way, here
 * with WideToMultiByte, or a right secret would not match its digest.
 */
#include "platform/emulated/storage/service_text.h"

#include <sodium.h>

#include <charconv>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"

namespace platform::emulated {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string JournalWord(std::u16string_view text) {
  std::string word = WideToMultiByte(text);
  if (word.empty() || word.find_first_of(" \t") != std::string::npos) {
    return "\"" + word + "\"";
  }
  return word;
}

int64_t ReadMetaNumber(std::string_view name, int64_t fallback) {
  std::optional<std::string> text = ReadMeta(name);
  if (!text) {
    return fallback;
  }
  int64_t value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be a number: "12a" stops at the a and gives the fallback, as do empty text
  // and a value too large for int64_t.
  return error == std::errc() && end == text->data() + text->size() ? value : fallback;
}

bool WriteMetaNumber(std::string_view name, int64_t value) {
  return WriteMeta(name, std::to_string(value));
}

}  // namespace platform::emulated

namespace platform::emulated {

std::string SecretDigest(std::u16string_view secret) {
  static const bool ready = sodium_init() >= 0;
  std::string bytes = WideToMultiByte(secret);
  char digest[crypto_pwhash_STRBYTES] = {};
  if (!ready ||
      crypto_pwhash_str(digest, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    // Empty means that no digest could be made; SecretMatches matches nothing against it.
    return {};
  }
  return digest;
}

bool SecretMatches(std::u16string_view secret, std::string_view digest) {
  static const bool ready = sodium_init() >= 0;
  // The verify call needs a terminating zero, which a string_view does not promise.
  std::string stored(digest);
  std::string bytes = WideToMultiByte(secret);
  return ready && !stored.empty() &&
         crypto_pwhash_str_verify(stored.c_str(), bytes.data(), bytes.size()) == 0;
}

}  // namespace platform::emulated
