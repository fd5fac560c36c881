// Masked codes (the SIM code, the device password) in the mode file. A
// masked digit can be ">", which ends a delimited value, so the code is
// taken with its stored length whenever that length ends exactly at the
// entry's ">".
#pragma once

#include <string>
#include <string_view>

#include "common/config_file.h"

namespace kiv::settings {

// The stored (still masked) code of codeKey.
std::u16string ReadStoredCode(const ConfigFile& mode, std::u16string_view lengthKey,
                              std::u16string_view codeKey);

// Writes the length of the masked code under lengthKey and the code under
// codeKey, replacing the whole old code, so that nothing of it is left.
void StoreMaskedCode(ConfigFile& mode, std::u16string_view lengthKey, std::u16string_view codeKey,
                     std::u16string_view masked);

// Empties the code of codeKey whole; its length entry stays as it is.
void ClearMaskedCode(ConfigFile& mode, std::u16string_view lengthKey, std::u16string_view codeKey);

}  // namespace kiv::settings
