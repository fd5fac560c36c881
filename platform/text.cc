/*
 * The comparison folds both texts one character at a time, building no folded copy, and the
 * equality and prefix tests go through it.
 */
#include "platform/text.h"

#include <algorithm>

namespace platform {

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') {
    return static_cast<char16_t>(c - u'A' + u'a');
  }
  // Adding 0x20 takes U+00C9 to U+00E9; U+00D7 is left out because the same step would turn the
  // multiplication sign into the division sign U+00F7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
    return static_cast<char16_t>(c + 0x20);
  }
  return c;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  // The lambda selects the one-character overload, which the bare overloaded name could not.
  std::transform(out.begin(), out.end(), out.begin(), [](char16_t c) { return FoldCase(c); });
  return out;
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  size_t count = std::min(a.size(), b.size());
  for (size_t i = 0; i < count; ++i) {
    char16_t x = FoldCase(a[i]);
    char16_t y = FoldCase(b[i]);
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // All shared characters matched, so the shorter text sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return CompareIgnoringCase(a, b) == 0;
}

bool StartsIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::u16string Ascii(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

std::u16string ToText(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace platform
