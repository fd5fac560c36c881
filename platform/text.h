// Text rules of the device that no code page changes: how names are matched
// ignoring case, and plain ASCII and decimal text as UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device's one case rule for every name it matches ignoring case (paths,
// registry keys, window classes, list searches): A-Z and the Latin-1
// capitals U+00C0-U+00DE except U+00D7 fold to lower case; every other
// character, other scripts' capitals included, stays as it is.
char16_t FoldCase(char16_t c);
std::u16string FoldCase(std::u16string_view text);

// Below zero, zero or above zero as a sorts before, with or after b when
// each character is folded.
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);
bool StartsIgnoringCase(std::u16string_view text, std::u16string_view prefix);

// Plain ASCII to UTF-16, for literals built at run time.
std::u16string Ascii(std::string_view text);

// "%d" of a number, as UTF-16.
std::u16string ToText(int value);

}  // namespace platform
