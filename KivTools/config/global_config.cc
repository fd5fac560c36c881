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

bool WriteGlobalValues(std::initializer_list<GlobalValue> values) {
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  for (const auto& [key, value] : values) {
    global.SetValue(key, value);
  }
  return global.Save();
}

bool WriteGlobalValue(std::u16string_view key, std::u16string_view value) {
  return WriteGlobalValues({{key, value}});
}

bool WriteGlobalValue(std::u16string_view key, int value) {
  const std::u16string text = ToText(value);
  return WriteGlobalValues({{key, text}});
}

}  // namespace kiv
