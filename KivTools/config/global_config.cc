#include "KivTools/config/global_config.h"

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"

namespace kiv {

std::u16string ReadGlobalValue(std::u16string_view key) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  return global.GetValue(key);
}

void WriteGlobalValues(std::initializer_list<GlobalValue> values) {
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  for (const auto& [key, value] : values) {
    global.SetValue(key, value);
  }
  global.Save();
}

void WriteGlobalValue(std::u16string_view key, std::u16string_view value) {
  WriteGlobalValues({{key, value}});
}

void WriteGlobalValue(std::u16string_view key, int value) {
  const std::u16string text = ToText(value);
  WriteGlobalValues({{key, text}});
}

}  // namespace kiv
