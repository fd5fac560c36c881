// The masking of PIN and password texts before they are stored in a mode
// file: a reduced RC4 over 16 entries that changes only the low four bits of
// each character, so masking twice with the same key restores the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/config_file.h"

namespace kiv {

// The key compiled in; every masked text of the shipped mode files uses it.
inline constexpr std::u16string_view kDefaultCodeMaskKey = u"kIv4";

// Key of the global configuration file that may replace the built-in key
// (exactly four characters, else the built-in key is used).
inline constexpr std::u16string_view kCodeMaskKeySetting = u"CodeMaskKey";

// Masks (or unmasks) the first count characters of text in place, stopping
// at the end of the text.
void ApplyCodeMask(std::u16string& text, size_t count, std::u16string_view key);

// The same with the key in force: the setting, else the built-in key.
void ApplyCodeMask(std::u16string& text, size_t count);

// The key in force.
std::u16string CodeMaskKey();

// Reads a masked code stored with its length (e.g. "Sim Code" with "Sim
// Len") and unmasks it up to its first zero character. The code is read
// with the stored length, or delimited when that is not positive. A length
// that runs past the entry is cut at the line end: a masked code never holds
// a line end.
std::u16string ReadMaskedCode(const ConfigFile& file, std::u16string_view lengthKey,
                              std::u16string_view codeKey,
                              ConfigFile::Fallback fallback = ConfigFile::Fallback::Empty);

}  // namespace kiv
