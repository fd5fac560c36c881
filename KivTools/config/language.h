// Visible texts: the English text is the key into the user's language file.
#pragma once

#include <string>
#include <string_view>

#include "common/config_file.h"

namespace kiv {

// The language file, opened once per window; an empty text when missing.
ConfigFile OpenLanguage();

// The translation of english, or english itself when the file lacks it.
std::u16string Translate(const ConfigFile& language, std::u16string_view english);

}  // namespace kiv
