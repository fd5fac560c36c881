/*
 * Formats, reads and searches UTF-16 text, keeping no state between calls. Format walks its
 * pattern once, takes the arguments from left to right, and turns to ReadsAs where a "%d" meets a
 * text. FindText searches raw bytes and accepts a hit only on a character boundary.
 */
#include "common/text.h"

#include <cstdint>
#include <cstring>

namespace kiv {

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

}  // namespace

std::u16string Format(std::u16string_view pattern, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c != u'%' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    char16_t spec = pattern[i + 1];
    if (spec == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // Only the percent sign is copied here; the next round copies the letter as plain text, and no
    // argument is used up.
    if ((spec != u's' && spec != u'd') || next == args.end()) {
      out += c;
      continue;
    }
    if (spec == u's') {
      if (auto* text = std::get_if<std::u16string_view>(&*next)) {
        out += *text;
      } else {
        out += ToText(std::get<int>(*next));
      }
    } else {
      if (auto* number = std::get_if<int>(&*next)) {
        out += ToText(*number);
      } else {
        // A text "010" given for "%d" comes out as "10".
        out += ToText(ReadsAs(std::get<std::u16string_view>(*next)));
      }
    }
    ++next;
    ++i;
  }
  return out;
}

int ReadsAs(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int64_t value = 0;
  // The negative limit is 2147483648, one above INT_MAX, so that INT_MIN itself can be read.
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  bool saturated = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (saturated) {
      continue;
    }
    value = value * 10 + (text[i] - u'0');
    if (value > limit) {
      saturated = true;
      value = limit;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

size_t FindText(std::u16string_view text, std::u16string_view pattern, size_t from) {
  if (from > text.size()) {
    return std::u16string_view::npos;
  }
  if (pattern.empty()) {
    return from;
  }
  // The C library's byte search is many times faster than a loop over the
  // characters; a match that starts inside a character does not count.
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const size_t length = text.size() * sizeof(char16_t);
  const size_t wanted = pattern.size() * sizeof(char16_t);
  for (size_t at = from * sizeof(char16_t); at + wanted <= length;) {
    const void* hit = ::memmem(bytes + at, length - at, pattern.data(), wanted);
    if (hit == nullptr) {
      break;
    }
    const size_t offset = static_cast<size_t>(static_cast<const char*>(hit) - bytes);
    if (offset % sizeof(char16_t) == 0) {
      return offset / sizeof(char16_t);
    }
    // Resuming one byte on keeps an overlapping match that starts on a character. For bytes 00 41
    // 42 00 and pattern 41 42 the hit is at offset 1, which is odd, so the search goes on at 2.
    at = offset + 1;
  }
  return std::u16string_view::npos;
}

}  // namespace kiv
