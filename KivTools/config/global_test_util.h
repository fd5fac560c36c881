// The global configuration file as tests set it up and read it back.
#pragma once

#include <string>
#include <string_view>

#include "common/config_file.h"
#include "common/data_paths.h"

namespace kiv::test {

// The global file a first start writes.
inline constexpr std::u16string_view kDefaultGlobalText =
    u"<Kivanta>\n\t<DefaultMode : 3>\n\t<WatchCalendar : 1>\n\t<WatchPhone : 1>\n"
    u"\t<WatchCellID : 0>\n\t<SwitchCalendar : 1>\n\t<SwitchCellID : 0>\n\t<SwitchTime : 1>\n"
    u"\t<SwitchOption : 1>\n\t<SwitchMode : -1>\n\t<VarIrezaDPad : 1>\n<\\Kivanta>";

// Sets one value (added when missing) and saves the file.
inline void SetGlobal(std::u16string_view key, std::u16string_view value) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  global.SetValue(key, value);
  global.Save();
}

inline std::u16string Global(std::u16string_view key) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  return global.GetValue(key);
}

}  // namespace kiv::test
