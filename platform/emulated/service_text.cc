/*
 * Turns values into the text that the journal and the meta entries hold: hexadecimal and decimal
 * numbers, quoted words and the digest of a secret.
 */
#include "platform/emulated/service_text.h"

#include <charconv>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/emulated/device_db.h"

namespace platform::emulated {

std::string Hex(uint64_t value) {
  // Room for the longest result: "0x", 16 digits and the closing zero take 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string JournalWord(std::u16string_view text) {
  std::string word = WideToMultiByte(text);
  // Quotes keep an empty or spaced text visible as one word of a journal line.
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
  // The whole text must be a number in range: "12" gives 12, but "12x", an empty text or an
  // overflowing value gives the fallback.
  return error == std::errc() && end == text->data() + text->size() ? value : fallback;
}

bool WriteMetaNumber(std::string_view name, int64_t value) {
  return WriteMeta(name, std::to_string(value));
}

}  // namespace platform::emulated

namespace platform::emulated {

std::string SecretDigest(std::u16string_view secret) {
  // FNV-1a over the UTF-16 code units, salted so that a digest of a short
  // PIN is not the well-known FNV value.
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (char c : std::string_view("kivanta-device")) {
    mix(static_cast<uint8_t>(c));
  }
  // Each unit goes in low byte first, whatever the host's byte order; another order would change
  // the digests.
  for (char16_t c : secret) {
    mix(static_cast<uint8_t>(c & 0xFF));
    mix(static_cast<uint8_t>(c >> 8));
  }
  return Hex(hash);
}

}  // namespace platform::emulated
