// Small mode sets on a test device: mode files with a name and calendar
// rules, call filter lists that say whose they are, and readers for both.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KivTools/config/data_files.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv::test {

struct ModeSpec {
  std::u16string name;
  std::u16string rules;  // "Calendar Rule"
};

inline std::u16string ModeText(const ModeSpec& mode) {
  return u"<Mode>\n\t<Mode Name : " + mode.name + u">\n\t<Calendar Rule : " + mode.rules +
         u">\n\t<Switch Time : 12345:08:00/>\n<\\Mode>";
}

inline std::u16string ListText(std::u16string_view owner) {
  return u"Call Numbers List\n\n\t<ContactsList : >\n\t<NumbersList : " + std::u16string(owner) +
         u">\n\t<ConvertedNumbersList : >\n";
}

// Replaces the data files with these modes (by number), each with a list
// naming its mode, and the global file with these values.
inline void WriteModes(const std::map<int, ModeSpec>& modes, std::u16string_view defaultMode,
                       std::u16string_view switchMode, std::u16string_view switchOption = u"1") {
  CreateDataFiles();
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    platform::DeleteFile(ModeFilePath(mode));
    platform::DeleteFile(CallFilterListPath(mode));
    auto it = modes.find(mode);
    if (it != modes.end()) {
      platform::SaveTextFile(ModeFilePath(mode), ModeText(it->second));
      platform::SaveTextFile(CallFilterListPath(mode), ListText(it->second.name));
    }
  }
  platform::SaveTextFile(GlobalConfigPath(),
                         u"<Kivanta>\n\t<DefaultMode : " + std::u16string(defaultMode) +
                             u">\n\t<SwitchOption : " + std::u16string(switchOption) +
                             u">\n\t<SwitchMode : " + std::u16string(switchMode) +
                             u">\n<\\Kivanta>");
}

inline std::optional<std::u16string> FileText(std::u16string_view path) {
  ConfigFile file;
  if (!file.Open(path)) {
    return std::nullopt;
  }
  std::u16string text = file.CopyText();
  file.Close();
  return text;
}

inline std::u16string Value(std::u16string_view path, std::u16string_view key) {
  ConfigFile file;
  file.Open(path);
  std::u16string value = file.GetValue(key);
  file.Close();
  return value;
}

// Mode number to "name|rules|list owner" for every mode file present.
inline std::map<int, std::u16string> ModeSetOnDisk() {
  std::map<int, std::u16string> set;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    if (FileText(ModeFilePath(mode))) {
      set[mode] = Value(ModeFilePath(mode), u"Mode Name") + u"|" +
                  Value(ModeFilePath(mode), u"Calendar Rule") + u"|" +
                  Value(CallFilterListPath(mode), u"NumbersList");
    }
  }
  return set;
}

}  // namespace kiv::test
