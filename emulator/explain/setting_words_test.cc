// The names and words of written values, as a person reads them.
#include "emulator/explain/setting_words.h"

#include <gtest/gtest.h>

namespace emulator {
namespace {

// Runs a table of places and journal texts through SettingName and SettingWords, the pair the
// switch report uses for each change. Volumes read as a share of full scale: 0x1111 of 0xFFFF is
// 6.67%, expected as 7%. Where no words fit, the text must come back as written, as with "zz9",
// and an unlisted place is named by its hive, key and name.
TEST(SettingWordsTest, NamesAndWordsOfWrittenValues) {
  struct Case {
    // An empty hive marks a device state, whose call stands in the key.
    ValuePlace place;
    const char* text;
    const char* name;
    const char* words;
  } cases[] = {
      {{"HKCU", "\\ControlPanel\\Volume", "Volume"}, "0x99999999", "System Volume", "60%"},
      // Registry names ignore case, as the registry does.
      {{"hkcu", "\\controlpanel\\VOLUME", "volume"}, "0xFFFFFFFF", "System Volume", "100%"},
      {{"HKCU", "\\ControlPanel\\Phone", "Vol"}, "0x00001111", "Speaker Volume", "7%"},
      {{"HKCU", "\\ControlPanel\\Volume", "Mute"},
       "0x00000007",
       "Sounds",
       "events, programs, notifications"},
      {{"HKCU", "\\ControlPanel\\Volume", "Mute"}, "0x00000000", "Sounds", "none"},
      {{"HKCU", "\\ControlPanel\\Sounds\\RingTone0", "Script"},
       "av0pw3r",
       "Ring Mode",
       "Vibrate And Ring"},
      // A script that is no ring type of the list stays as written.
      {{"HKCU", "\\ControlPanel\\Sounds\\RingTone0", "Script"}, "zz9", "Ring Mode", "zz9"},
      {{"HKCU", "\\ControlPanel\\Sounds\\RingTone0", "Sound"}, "", "Ring Tone", "(empty)"},
      {{"HKCU", "\\ControlPanel\\BackLight", "BatteryTimeoutUnchecked"},
       "0x00000000",
       "Turn Backlight off after (on battery)",
       "on"},
      {{"HKLM", "\\System\\CurrentControlSet\\Control\\Power\\Timeouts", "ACSuspendTimeout"},
       "0x00000000",
       "On external power - Turn off device if not used for",
       "never"},
      {{"HKCU", "\\ControlPanel\\Notifications\\NewSMS", "Options"},
       "0x4000001B",
       "Notifications: NewSMS (Play Sound, Repeat, Display)",
       "play sound, repeat, display, vibrate"},
      {{"HKCU", "\\ControlPanel\\Notifications\\NewSMS", "Duration"},
       "0x00000000",
       "Notifications: NewSMS (Flash for)",
       "no limit"},
      {{"", "BthSetMode", ""}, "2", "BT State", "discoverable"},
      {{"", "RIL_SetEquipmentState", ""}, "1", "Radio State", "off (minimum)"},
      {{"", "SetPowerManagement", ""}, "4", "Screen", "off"},
      {{"", "ChangeDisplaySettingsEx", ""}, "1", "Screen (orientation)", "Landscape Right"},
      {{"", "ChangeDisplaySettingsEx", ""}, "4", "Screen (orientation)", "Landscape Left"},
      // Secrets stay secret, whatever the value would read as.
      {{"", "SetPassword", ""}, "***", "Password (code)", "***"},
      {{"HKLM", "\\Some\\Key", "Other"}, "0x00000001", "HKLM \\Some\\Key Other", "0x00000001"},
  };
  for (const Case& c : cases) {
    // The checks below fail at the same source line for every row, so the trace tells which row it
    // was.
    SCOPED_TRACE(c.place.key + " " + c.place.name + " " + c.text);
    EXPECT_EQ(SettingName(c.place), c.name);
    // The expected side is a C string, but the result is a std::string, so contents are compared,
    // not pointers.
    EXPECT_EQ(SettingWords(c.place, c.text), c.words);
  }
}

// Feeds whole journal lines to StateWriteOf. A leading device or radio argument must land in the
// place's name, so that writes to waveOutSetVolume 0 and 1 stay separate places in the report.
// Registry writes must give none here, since the report parses those on its own.
TEST(SettingWordsTest, StatesThatJournalLinesSet) {
  struct Case {
    const char* line;
    // Holds nullopt for a line that must not count as a write.
    std::optional<StateWrite> write;
  } cases[] = {
      {"waveOutSetVolume 0 0xFFFF", StateWrite{{"", "waveOutSetVolume", "0"}, "0xFFFF"}},
      {"phoneSetVolume 1 0x6666", StateWrite{{"", "phoneSetVolume", "1"}, "0x6666"}},
      {"BthSetMode 1", StateWrite{{"", "BthSetMode", ""}, "1"}},
      {"RIL_SetEquipmentState 2", StateWrite{{"", "RIL_SetEquipmentState", ""}, "2"}},
      {"ChangeRadioState \"WLAN\" 1 0", StateWrite{{"", "ChangeRadioState", "\"WLAN\""}, "1"}},
      {"ExtEscape SETPOWERMANAGEMENT 12 1 4", StateWrite{{"", "SetPowerManagement", ""}, "4"}},
      {"ChangeDisplaySettingsEx 192 0x800000 4 0x0",
       StateWrite{{"", "ChangeDisplaySettingsEx", ""}, "4"}},
      {"SetPassword *** ***", StateWrite{{"", "SetPassword", ""}, "***"}},
      // Asking, not setting.
      {"ExtEscape QUERYESCSUPPORT 0x1803", std::nullopt},
      {"ChangeDisplaySettingsEx 192 0x0 0 0x0", std::nullopt},
      {"waveOutGetNumDevs", std::nullopt},
      {"RegSetValue HKCU \\ControlPanel\\Volume Volume REG_DWORD 0x1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<StateWrite> write = StateWriteOf(c.line);
    // Fatal on purpose: past this point both sides are set or both are empty, so testing write
    // alone makes it sound to dereference c.write too. A mismatch ends the test, leaving later
    // rows unchecked.
    ASSERT_EQ(write.has_value(), c.write.has_value());
    if (write) {
      // ValuePlace compares exactly, case included, so "SETPOWERMANAGEMENT" in the line must come
      // out as "SetPowerManagement".
      EXPECT_EQ(write->place, c.write->place);
      EXPECT_EQ(write->value, c.write->value);
    }
  }
}

}  // namespace
}  // namespace emulator
