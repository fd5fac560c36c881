// What a device value a mode writes is called and how it reads to a person:
// named as the settings editor shows it, in words where the editor has
// them (volume in %, ring type by name, on/off, time-outs in seconds). One
// table for the switch report and the web page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace emulator {

// What a value of the device is, as the journal writes it: a registry value
// ("HKCU", "\ControlPanel\Volume", "Volume") or a device state, whose call
// stands in the key ("", "BthSetMode", "").
struct ValuePlace {
  std::string hive;
  std::string key;
  std::string name;
  bool operator==(const ValuePlace&) const = default;
};

// The editor's name of the value; the place itself for one the editor
// does not show.
std::string SettingName(const ValuePlace& place);

// The value as a person reads it, from its journal text ("0xFFFFFFFF",
// "av0pw3r", "***"); the text itself where no words fit.
std::string SettingWords(const ValuePlace& place, std::string_view text);

// The device state a journal line of a mode application sets, with the
// value it sets, as text: "BthSetMode 0" is ("", "BthSetMode", "") and "0".
// None for a line that sets no state.
struct StateWrite {
  ValuePlace place;
  std::string value;
};
std::optional<StateWrite> StateWriteOf(std::string_view line);

}  // namespace emulator
