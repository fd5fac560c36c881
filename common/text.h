// Small helpers for the UTF-16 text every program keeps in memory.
#pragma once

#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/text.h"

namespace kiv {

// One argument of Format: a text for "%s" or a number for "%d".
using FormatArg = std::variant<std::u16string_view, int>;

// printf-style formatting restricted to "%s", "%d" and "%%", as the stored
// patterns use them. A placeholder without a matching argument stays as text.
std::u16string Format(std::u16string_view pattern, std::initializer_list<FormatArg> args);

// Converts like the device runtime's wide-text-to-integer function: optional
// leading white space and sign, then decimal digits; 0 without digits;
// saturates at INT_MAX / INT_MIN.
int ReadsAs(std::u16string_view text);

// Where pattern first occurs in text at or after from, as
// std::u16string_view::find says, but searched a word at a time: the data
// files are searched for every key read.
size_t FindText(std::u16string_view text, std::u16string_view pattern, size_t from = 0);

// Folds case as the device matches names.
inline std::u16string ToLower(std::u16string_view text) {
  return platform::FoldCase(text);
}

using platform::Ascii;
using platform::ToText;

}  // namespace kiv
