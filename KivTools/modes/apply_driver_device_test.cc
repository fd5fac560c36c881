/*
 * Applies mode texts to a test device and compares three records: the journal of device calls, the
 * event log and the messages the background window received. A test that checks device calls notes
 * the journal's last sequence number before applying and then looks only at later lines; the log
 * is cut at m_logBefore in the same way. The clock is frozen, so steps read 0s unless a test moves
 * it. The last test calls ModeNumberOfPath directly and needs no device.
 */
#include "KivTools/modes/apply_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KivTools/modes/apply_test_fixture.h"
#include "KivTools/modes/device_test_util.h"
#include "common/messages.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace kiv {
namespace {

using platform::Hive;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every logged piece brings its own leading newline, so expected logs are built by joining the
// header and the steps with nothing between them.
constexpr const char* kHeader = "\n5-3 7:4:9  ****Apply Mode****";

// Mirrors the driver's line formats with "%ds" filled in; a changed wording there must be changed
// here too.
std::string Step(const char* line, int seconds) {
  return std::string("\n\t- ") + line + " " + std::to_string(seconds) + "s";
}

// Adds to the fixture a way to apply a text as mode 3 and a filtered view of the journal.
class ApplyMode : public test::ApplyFixture {
 protected:
  // Applies mode 3 written with the given text.
  void Apply(std::u16string_view text) {
    // The file name matters as much as the text: its 3 is what the background window should
    // receive in lParam.
    WriteMode(ModeFilePath(3), text);
    ModeApplier().ApplyMode(ModeFilePath(3));
  }
  // Keeps only journal lines that begin with one of these calls, so other device activity does not
  // upset the exact comparisons. A new kind of device call must be added here before a test can
  // see it.
  std::vector<std::string> DeviceCalls(int64_t since) const {
    return test::LinesStartingWith(m_device.JournalLines(since),
                                   {"RegSetValue", "waveOutSetVolume", "phoneSetVolume", "Audio",
                                    "SetEvent", "SendMessage", "Sleep"});
  }
};

// With no group running, the signal step and the refresh step still log, and the message still
// goes out: neither hangs on a gate.
TEST_F(ApplyMode, GivenEveryGateOffWeShouldLogOnlyTheAlwaysLinesAndStillReloadCallSettings) {
  OpenBackgroundWindow();
  const int64_t since = m_device.LastJournalSeq();
  Apply(GatesOffText({}));
  EXPECT_EQ(NewLog(),
            kHeader + Step("Reg/Pow/Bright Events Applied", 0) + Step("Refresh Mode display", 0));
  EXPECT_THAT(DeviceCalls(since), IsEmpty());
  EXPECT_THAT(m_received, ElementsAre(Received{KIVM_LOADCALLSETTINGS, 0, 3}));
}

// Checks the full order of calls. Level 4 becomes 0xCCCC for each channel, four steps of 0x3333,
// and the backlight time of 240 appears as 0xF0. ElementsAre fails on an extra, missing or moved
// call, so a reordering in the driver shows up here.
TEST_F(ApplyMode, GivenTheSoundAndPowerGroupsWeShouldWriteEveryValueInOrderThenSignal) {
  OpenBackgroundWindow();
  const int64_t since = m_device.LastJournalSeq();
  Apply(ModeText({{u"EnableRadioBT", u"0"}, {u"EnableProgramRun", u"0"}}));

  const std::string vol = "RegSetValue HKCU \\ControlPanel\\Volume ";
  const std::string bl = "RegSetValue HKCU \\ControlPanel\\BackLight ";
  const std::string pm = "RegSetValue HKLM \\System\\CurrentControlSet\\Control\\Power\\Timeouts ";
  EXPECT_THAT(
      DeviceCalls(since),
      ElementsAre(
          vol + "Volume REG_DWORD 0xCCCCCCCC", "waveOutSetVolume 0 0xCCCC",
          vol + "Ringer REG_DWORD 0xCCCCCCCC",
          "RegSetValue HKCU \\ControlPanel\\SoundCategories\\Ring InitVol REG_DWORD 0x00000004",
          "RegSetValue HKCU \\ControlPanel\\Phone Vol REG_DWORD 0x0000CCCC",
          "RegSetValue HKCU \\ControlPanel\\Phone Ringer REG_DWORD 0x0000CCCC",
          "phoneSetVolume 1 0xCCCC",
          "RegSetValue HKCU \\ControlPanel\\Sounds\\RingTone0 Script REG_SZ av0pw3r",
          "RegSetValue HKCU \\ControlPanel\\Sounds\\RingTone0 Sound REG_SZ mystic ",
          "RegSetValue HKCU \\ControlPanel\\Sounds\\RingTone0 SavedSound REG_SZ mystic ",
          "RegSetValue HKCU \\ControlPanel\\AutoPickUp Ring REG_DWORD 0x00000003",
          "RegSetValue HKCU \\ControlPanel\\AutoPickUp AutoPickUp REG_DWORD 0x00000000",
          vol + "Mute REG_DWORD 0x00000007", "AudioUpdateFromRegistry",
          bl + "BacklightOnTap REG_DWORD 0x00000001",
          bl + "BatteryTimeoutUnchecked REG_DWORD 0x00000000",
          bl + "BatteryTimeout REG_DWORD 0x000000F0", bl + "BrightNess REG_DWORD 0x00000007",
          bl + "OnOffBatt REG_DWORD 0x00000001", bl + "ACBacklightOnTap REG_DWORD 0x00000001",
          bl + "ACTimeoutUnchecked REG_DWORD 0x00000000", bl + "ACTimeout REG_DWORD 0x000000F0",
          bl + "ACBrightNess REG_DWORD 0x00000007", bl + "OnOffAC REG_DWORD 0x00000001",
          pm + "BattSuspendTimeout REG_DWORD 0x00000078",
          pm + "ACSuspendTimeout REG_DWORD 0x0000012C", "AudioUpdateFromRegistry",
          "SetEvent \"BackLightChangeEvent\"", "SetEvent \"PowerManager/ReloadActivityTimeouts\""));
  EXPECT_EQ(NewLog(),
            kHeader + Step("Volume Settings Applied", 0) + Step("Ring Settings Applied", 0) +
                Step("Sounds Settings Applied", 0) + Step("Brightness Batt Settings Applied", 0) +
                Step("Brightness AC Settings Applied", 0) + Step("Power Settings Applied", 0) +
                Step("Reg/Pow/Bright Events Applied", 0) + Step("Refresh Mode display", 0));
  // One reload comes from the sound group itself, right after the Mute value, and one from the
  // signal step at the end.
  EXPECT_EQ(test::DeviceState("state.audio.reloads"), 2);
  EXPECT_EQ(test::DeviceState("state.event.BackLightChangeEvent.sets"), 1);
  EXPECT_THAT(m_received, ElementsAre(Received{KIVM_LOADCALLSETTINGS, 0, 3}));
}

// The no-change number differs by key: 2 for Wifi, headset and GPRS, 3 for BT and Radio. The whole
// journal must stay empty, not just the filtered calls, yet the group lines appear because the
// gate is on.
TEST_F(ApplyMode, GivenRadiosSetToNoChangeWeShouldTouchNoRadioButLogTheirThreeGroups) {
  const int64_t since = m_device.LastJournalSeq();
  Apply(GatesOffText({{u"EnableRadioBT", u"1"},
                      {u"Wifi State", u"2"},
                      {u"BT State", u"3"},
                      {u"Headset State", u"2"},
                      {u"Radio State", u"3"},
                      {u"GPRS State", u"2"}}));
  EXPECT_THAT(m_device.JournalLines(since), IsEmpty());
  EXPECT_EQ(NewLog(), kHeader + Step("Wifi/BT Settings Applied", 0) +
                          Step("Reg/Pow/Bright Events Applied", 0) +
                          Step("Radio Settings Applied", 0) + Step("GPRS Settings Applied", 0) +
                          Step("Refresh Mode display", 0));
}

// The other radios are set to no change, so that packet data alone acts. It is the last group to
// touch the device, which is why the wait must be the last journal line.
TEST_F(ApplyMode, GivenPacketDataOnWeShouldWaitTenSecondsAfterRequestingIt) {
  const int64_t since = m_device.LastJournalSeq();
  Apply(GatesOffText({{u"EnableRadioBT", u"1"},
                      {u"Wifi State", u"2"},
                      {u"BT State", u"3"},
                      {u"Headset State", u"2"},
                      {u"Radio State", u"3"},
                      {u"GPRS State", u"1"}}));
  const std::vector<std::string> lines = m_device.JournalLines(since);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Sleep 10000");
}

// The empty ACBrightness must leave out both the ACBrightNess and the OnOffAC writes, while the
// three other values are still written. The battery gate is off, so this also shows that the
// external gate alone is enough for the event.
TEST_F(ApplyMode, GivenOnlyTheExternalBacklightWeShouldSignalTheBacklightOnce) {
  const int64_t since = m_device.LastJournalSeq();
  Apply(GatesOffText({{u"EnableBckLightAC", u"1"}, {u"ACBrightness", u""}}));
  const std::string bl = "RegSetValue HKCU \\ControlPanel\\BackLight ";
  EXPECT_THAT(DeviceCalls(since), ElementsAre(bl + "ACBacklightOnTap REG_DWORD 0x00000001",
                                              bl + "ACTimeoutUnchecked REG_DWORD 0x00000000",
                                              bl + "ACTimeout REG_DWORD 0x000000F0",
                                              "SetEvent \"BackLightChangeEvent\""));
  EXPECT_EQ(NewLog(), kHeader + Step("Brightness AC Settings Applied", 0) +
                          Step("Reg/Pow/Bright Events Applied", 0) +
                          Step("Refresh Mode display", 0));
}

// A gate is read as a leading number: blanks, a plus sign and leading zeros are accepted and
// trailing text is ignored, so "1abc" runs the group. "11" does not, as it reads as eleven.
TEST_F(ApplyMode, GivenGateTextsWeShouldRunTheGroupOnlyWhenTheyReadAsExactlyOne) {
  const struct {
    std::u16string_view gate;  // "-" : the key is missing
    bool runs;
  } cases[] = {
      {u"1", true},   {u"01", true},           {u" 1", true}, {u"+1", true},  {u"1abc", true},
      {u"2", false},  {u"yes", false},         {u"", false},  {u"-1", false}, {u"0", false},
      {u"11", false}, {u"99999999999", false}, {u"-", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToMultiByte(c.gate));
    // The log grows from case to case, so the starting mark is moved; otherwise a line from an
    // earlier case would be found again.
    m_logBefore = ReadLog();
    const int64_t since = m_device.LastJournalSeq();
    std::u16string text = GatesOffText({{u"EnableVolume", c.gate}});
    if (c.gate == u"-") {
      // Removes the whole line from its tab through its newline, hence the + 1, so that the key is
      // really missing and not just empty.
      text.erase(text.find(u"\t<EnableVolume"), text.find(u"\n", text.find(u"\t<EnableVolume")) -
                                                    text.find(u"\t<EnableVolume") + 1);
    }
    Apply(text);
    EXPECT_EQ(NewLog().find("Volume Settings Applied") != std::string::npos, c.runs);
    // The volume group makes seven calls: five registry writes, waveOutSetVolume and
    // phoneSetVolume.
    EXPECT_EQ(DeviceCalls(since).size(), c.runs ? 7u : 0u);
  }
}

// Levels 0 to 5 scale in steps of 0x3333 per channel, so 3 gives 0x9999 twice. Numbers outside
// that range, such as 6 or -3, give silence and are not clamped to the nearest level.
TEST_F(ApplyMode, GivenSystemVolumeTextsWeShouldApplyWhatTheyReadAs) {
  const struct {
    std::u16string_view value;  // "-" : the key is missing
    uint32_t volume;
  } cases[] = {
      {u"3", 0x99999999}, {u" 4", 0xCCCCCCCC}, {u"2xyz", 0x66666666}, {u"", 0},  {u"abc", 0},
      {u"-3", 0},         {u"6", 0},           {u"99999999999", 0},   {u"-", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToMultiByte(c.value));
    // Starts from a value no level can produce, so an expected 0 proves that a write took place.
    platform::RegWriteDword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume", 0x12345678);
    if (c.value == u"-") {
      Apply(ModeText({{u"EnableRing", u"0"}}, {u"System Volume"}));
    } else {
      Apply(ModeText({{u"System Volume", c.value}}));
    }
    EXPECT_EQ(test::Dword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume"), c.volume);
  }
}

// Separates skipping from writing: the empty ring script, ring tone and brightness cause no write,
// while odd numbers are written as read. -2 is stored as 0xFFFFFFFE, "x" as 0, "240 seconds" as
// 240, and a number too large for an int as 0x7FFFFFFF.
TEST_F(ApplyMode, GivenEmptyOrOddStateTextsWeShouldSkipOrWriteThemAsTheyRead) {
  const int64_t since = m_device.LastJournalSeq();
  Apply(GatesOffText({{u"EnableRing", u"1"},
                      {u"Ring Mode", u""},
                      {u"Ring Tone", u""},
                      {u"AutoPickUp", u"1 "},
                      {u"NbRingPickUp", u"-2"},
                      {u"EnableBckLightBatt", u"1"},
                      {u"BacklightOnTap", u"x"},
                      {u"BatteryTimeoutUncheckedBatt", u"99999999999"},
                      {u"BatteryTimeout", u"240 seconds"},
                      {u"Brightness", u""}}));
  const std::string bl = "RegSetValue HKCU \\ControlPanel\\BackLight ";
  EXPECT_THAT(
      DeviceCalls(since),
      ElementsAre("RegSetValue HKCU \\ControlPanel\\AutoPickUp Ring REG_DWORD 0xFFFFFFFE",
                  "RegSetValue HKCU \\ControlPanel\\AutoPickUp AutoPickUp REG_DWORD 0x00000001",
                  bl + "BacklightOnTap REG_DWORD 0x00000000",
                  bl + "BatteryTimeoutUnchecked REG_DWORD 0x7FFFFFFF",
                  bl + "BatteryTimeout REG_DWORD 0x000000F0", "SetEvent \"BackLightChangeEvent\""));
}

// Covers a text without keys and five default texts whose values are all replaced. None of the
// replacements reads as 1: "0 1" stops at the 0, and "99999999999" reads as the largest int.
TEST_F(ApplyMode, GivenEveryKeyMissingOrUnreadableWeShouldRunNoGroup) {
  const std::u16string_view kValues[] = {u"", u"abc", u"-1", u"99999999999", u"0 1"};
  std::vector<std::u16string> texts = {u"<Mode>\n<\\Mode>"};
  for (std::u16string_view value : kValues) {
    ConfigFile mode;
    mode.AppendText(DefaultModeText(3));
    for (size_t at = mode.Text().find(u" : "); at != std::u16string::npos;
         at = mode.Text().find(u" : ", at + 1)) {
      // The value lies between " : " and the next ">", so it starts three characters after the
      // match and its length leaves those three out. Searching on from at + 1 moves past the pair
      // just changed.
      mode.Replace(at + 3, mode.Text().find(u'>', at) - at - 3, value);
    }
    texts.push_back(mode.CopyText());
  }
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(platform::WideToMultiByte(text.substr(0, 40)));
    m_logBefore = ReadLog();
    const int64_t since = m_device.LastJournalSeq();
    Apply(text);
    EXPECT_EQ(NewLog(),
              kHeader + Step("Reg/Pow/Bright Events Applied", 0) + Step("Refresh Mode display", 0));
    EXPECT_THAT(DeviceCalls(since), IsEmpty());
  }
}

// Gives the same text to five keys to show that only the volume has a range. "-1" silences the
// volume but reaches the other values as 0xFFFFFFFF, and "5 trailing" means full volume and a
// plain 5. OnOffBatt is 1 for any of these brightness numbers except 0.
TEST_F(ApplyMode, GivenUnreadableStateValuesWeShouldWriteWhatTheyReadAs) {
  const struct {
    std::u16string_view value;
    uint32_t volume;  // System Volume
    uint32_t number;  // Sound, BatteryTimeout, PowerBatt, Brightness as written
    uint32_t onOff;   // OnOffBatt
  } cases[] = {
      {u"abc", 0, 0, 0},
      {u"-1", 0, 0xFFFFFFFF, 1},
      {u"99999999999", 0, 0x7FFFFFFF, 1},
      {u"5 trailing", 0xFFFFFFFF, 5, 1},
  };
  const std::u16string_view kStateKeys[] = {u"System Volume", u"Sound", u"BatteryTimeout",
                                            u"PowerBatt", u"Brightness"};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToMultiByte(c.value));
    ConfigFile mode;
    mode.AppendText(GatesOffText({{u"EnableVolume", u"1"},
                                  {u"Enablesound", u"1"},
                                  {u"EnableBckLightBatt", u"1"},
                                  {u"EnablePower", u"1"}}));
    for (std::u16string_view key : kStateKeys) {
      mode.SetValue(key, c.value);
    }
    Apply(mode.CopyText());
    const std::u16string_view bl = u"\\ControlPanel\\BackLight";
    EXPECT_EQ(test::Dword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Volume"), c.volume);
    // The value of "Sound" is stored under the name Mute, beside Volume in the same key.
    EXPECT_EQ(test::Dword(Hive::CurrentUser, u"\\ControlPanel\\Volume", u"Mute"), c.number);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, bl, u"BatteryTimeout"), c.number);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, bl, u"BrightNess"), c.number);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, bl, u"OnOffBatt"), c.onOff);
    EXPECT_EQ(
        test::Dword(Hive::LocalMachine, u"\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
                    u"BattSuspendTimeout"),
        c.number);
  }
}

// " 01" serves two checks at once: it must read as a call in progress, and it must be written back
// as "1". The mode has its gates on and the window is open, so the empty records can only come
// from the call.
TEST_F(ApplyMode, GivenACallInProgressWeShouldApplyNothingAndKeepTheCallState) {
  OpenBackgroundWindow();
  ConfigFile global;
  global.Open(GlobalConfigPath());
  global.SetValue(keys::kOnCall, u" 01");
  global.Save();
  const int64_t since = m_device.LastJournalSeq();
  Apply(ModeText({}));
  EXPECT_THAT(m_device.JournalLines(since), IsEmpty());
  EXPECT_EQ(NewLog(), "");
  EXPECT_THAT(m_received, IsEmpty());
  ConfigFile after;
  after.Open(GlobalConfigPath());
  EXPECT_EQ(after.GetValue(keys::kOnCall), u"1");
}

// A log that is not empty is proof enough, since the header is written only after the call test
// and the opening of the file.
TEST_F(ApplyMode, GivenACallJustEndedWeShouldApplyTheMode) {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  global.SetValue(keys::kOnCall, u"0");
  global.Save();
  Apply(GatesOffText({}));
  EXPECT_NE(NewLog(), "");
}

// Mode 6 has no file here. The open window shows that even the reload message, which no gate
// controls, is left out.
TEST_F(ApplyMode, GivenAMissingModeFileWeShouldDoNothingAtAll) {
  OpenBackgroundWindow();
  const int64_t since = m_device.LastJournalSeq();
  ModeApplier().ApplyMode(ModeFilePath(6));
  EXPECT_THAT(m_device.JournalLines(since), IsEmpty());
  EXPECT_EQ(NewLog(), "");
  EXPECT_THAT(m_received, IsEmpty());
}

// "KivModeX" reads as mode 0, but the name built from 0 differs, so no number results. The window
// is open, so the missing message is due to the name. The settings themselves do not depend on it.
TEST_F(ApplyMode, GivenAFileNameWithoutAModeNumberWeShouldApplyItButSendNothing) {
  OpenBackgroundWindow();
  const std::u16string path = WriteMode(u"\\Program Files\\Kivanta\\KivModes\\KivModeX.txt",
                                        GatesOffText({{u"Enablesound", u"1"}}));
  ModeApplier().ApplyMode(path);
  EXPECT_EQ(test::DeviceState("state.audio.reloads"), 2);
  EXPECT_THAT(m_received, IsEmpty());
  EXPECT_NE(NewLog().find("Refresh Mode display"), std::string::npos);
}

// The refresh line records that the step was reached, not that a window answered.
TEST_F(ApplyMode, GivenNoBackgroundWindowWeShouldStillLogTheRefreshLine) {
  Apply(GatesOffText({}));
  EXPECT_NE(NewLog().find(Step("Refresh Mode display", 0)), std::string::npos);
}

TEST_F(ApplyMode, GivenTimePassingWeShouldLogWholeSecondsSinceTheStartThatNeverDecrease) {
  // Ticks just short of wrapping round, then 3.5 s pass while the
  // background window handles its message.
  const platform::FileTime start = platform::SystemTimeToFileTime(test::kStartTime);
  // File times count units of 100 ns, so 10'000 of them make a millisecond.
  const uint64_t startMs = start / 10'000;
  // Finds the milliseconds to add so that the low 32 bits end 1000 short of the wrap. If the
  // subtraction goes below zero, the outer remainder still corrects it, because 2^32 divides 2^64.
  const uint64_t toWrap = (0x1'0000'0000ull - 1000 - startMs % 0x1'0000'0000ull) % 0x1'0000'0000ull;
  const platform::FileTime nearWrap = start + toWrap * 10'000;
  FreezeClock(nearWrap);
  OpenBackgroundWindow([nearWrap] { FreezeClock(nearWrap + 35'000'000); });
  Apply(GatesOffText({{u"EnablePower", u"1"}}));
  const std::string log = NewLog();
  EXPECT_NE(log.find(Step("Power Settings Applied", 0) + Step("Reg/Pow/Bright Events Applied", 0) +
                     Step("Refresh Mode display", 3)),
            std::string::npos)
      << log;
}

// Letter case and folders are ignored, but the rest must match exactly: "03", " 3" and ".txt.bak"
// all begin with a readable 3 and still fail. Only the last path part counts, so a folder called
// KivMode3.txt gives no number.
TEST(ModeNumberOfPath, GivenFileNamesWeShouldGiveTheNumberOnlyWhenItBuildsTheSameNameBack) {
  const struct {
    std::u16string_view path;
    std::optional<int> mode;
  } cases[] = {
      {u"\\Program Files\\Kivanta\\KivModes\\KivMode3.txt", 3},
      {u"\\Program Files\\Kivanta\\KivModes\\kivmode7.TXT", 7},
      {u"KivMode12.txt", 12},
      {u"\\KivModes\\KivMode.txt", std::nullopt},
      {u"\\KivModes\\KivModeX.txt", std::nullopt},
      {u"\\KivModes\\KivMode03.txt", std::nullopt},
      {u"\\KivModes\\KivMode 3.txt", std::nullopt},
      {u"\\KivModes\\KivMode3.txt.bak", std::nullopt},
      {u"\\KivModes\\KivMode99999999999.txt", std::nullopt},
      {u"\\KivMode3.txt\\Other.txt", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModeNumberOfPath(c.path), c.mode) << platform::WideToMultiByte(c.path);
  }
}

}  // namespace
}  // namespace kiv
