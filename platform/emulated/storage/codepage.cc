#include "platform/codepage.h"

#include <array>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to themselves.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
    return;
  }
  cp -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (cp >> 10));
  out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

char16_t Cp1252(uint8_t b) {
  return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// The code point of the strict UTF-8 sequence at the start of bytes and its
// length; none for a malformed, overlong, surrogate or cut sequence.
std::optional<std::pair<char32_t, size_t>> DecodeSequence(std::span<const uint8_t> bytes) {
  uint8_t lead = bytes[0];
  if (lead < 0x80) {
    return std::pair<char32_t, size_t>{lead, 1};
  }
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || static_cast<size_t>(extra) >= bytes.size()) {
    return std::nullopt;
  }
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t next = bytes[k];
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  return std::pair<char32_t, size_t>{cp, static_cast<size_t>(extra) + 1};
}

// Where the run of ASCII characters that starts at `from` ends.
template <typename Text>
size_t AsciiRunEnd(const Text& text, size_t from) {
  while (from < text.size() && text[from] < 0x80) {
    ++from;
  }
  return from;
}

}  // namespace

std::u16string MultiByteToWide(std::span<const uint8_t> bytes) {
  // Sequence by sequence, so that one stray byte of a file touched on a phone
  // does not turn the rest of its text into Windows-1252.
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    // Most text is ASCII: copy a run of it at once.
    if (size_t run = AsciiRunEnd(bytes, i); run > i) {
      out.append(bytes.begin() + static_cast<ptrdiff_t>(i),
                 bytes.begin() + static_cast<ptrdiff_t>(run));
      i = run;
      continue;
    }
    if (auto sequence = DecodeSequence(bytes.subspan(i))) {
      AppendCodePoint(out, sequence->first);
      i += sequence->second;
    } else {
      out += Cp1252(bytes[i]);
      ++i;
    }
  }
  return out;
}

std::u16string MultiByteToWide(std::string_view bytes) {
  return MultiByteToWide(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string WideToMultiByte(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (size_t run = AsciiRunEnd(text, i); run > i) {
      out.append(text.begin() + static_cast<ptrdiff_t>(i),
                 text.begin() + static_cast<ptrdiff_t>(run));
      i = run - 1;
      continue;
    }
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string ToDiskText(std::u16string_view text) {
  std::u16string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char16_t c : text) {
    if (c == u'\n') {
      crlf += u'\r';
    }
    crlf += c;
  }
  return WideToMultiByte(crlf);
}

}  // namespace platform
