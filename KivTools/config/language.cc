#include "KivTools/config/language.h"

#include "common/data_paths.h"

namespace kiv {

ConfigFile OpenLanguage() {
  ConfigFile language;
  language.Open(LanguageFilePath());
  return language;
}

std::u16string Translate(const ConfigFile& language, std::u16string_view english) {
  return language.GetValue(english, ConfigFile::Fallback::Key);
}

}  // namespace kiv
