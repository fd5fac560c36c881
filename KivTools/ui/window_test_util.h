// Data files for the window tests: the chosen modes present, the global
// switch keys set and read (global_test_util.h).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "KivTools/config/data_files.h"
#include "KivTools/config/global_config.h"
#include "KivTools/config/global_test_util.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv::test {

// The default data files with exactly these modes; modes above 5 are named
// "Mode 6" and "Mode 7".
inline void KeepModes(std::initializer_list<int> present) {
  CreateDataFiles();
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    bool wanted = false;
    for (int each : present) {
      wanted = wanted || each == mode;
    }
    if (!wanted) {
      platform::DeleteFile(ModeFilePath(mode));
    } else if (mode > 5) {
      platform::SaveTextFile(ModeFilePath(mode), u"<Mode Name : Mode " + ToText(mode) + u">\n");
    }
  }
}

inline std::u16string ModeValue(int mode, std::u16string_view key) {
  ConfigFile file;
  file.Open(ModeFilePath(mode));
  return file.GetValue(key);
}

}  // namespace kiv::test
