/*
 * Checks on a simulated device which default files a program start creates, what it puts in them
 * and what it leaves alone. The tests call CreateDataFiles, often twice with a file deleted,
 * edited or blocked in between, and then compare raw bytes on the host side or values read back
 * through ConfigFile. The global file steers most of them: while it is there, missing mode files
 * stay missing, and once it is gone or empty they are restored before it. The last test skips the
 * start and drives FillDefaultContent directly with an object whose Open failed.
 */
#include "KivTools/config/data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KivTools/config/device_events_test_util.h"
#include "KivTools/config/global_test_util.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

// Held in disk form because Read returns raw bytes; the last test widens it again to compare text
// in memory.
const std::string kGlobalBytes = platform::ToDiskText(test::kDefaultGlobalText);

// Written out by hand instead of taken from DefaultModeText, so a changed value or order in the
// production table fails here. The blank after "mystic" belongs to the value. Callers append the
// device's blocks and the closing line themselves.
const std::u16string kMode1Entries =
    u"<Mode>\n\t<System Volume : 1>\n\t<Phone Volume : 1>\n\t<Speaker Volume : 1>\n"
    u"\t<All Volume : 1>\n\t<Ring Mode : av3w3r>\n\t<Ring Tone : mystic >\n"
    u"\t<Radio State : 0>\n\t<BT State : 0>\n\t<Headset State : 0>\n\t<GPRS State : 2>\n"
    u"\t<Wifi State : 2>\n\t<AutoPickUp : 0>\n\t<NbRingPickUp : 3>\n\t<Sim Code : >\n"
    u"\t<Mode Name : Mute>\n\t<Sound : 0>\n\t<ProgramToRun : >\n\t<Brightness : 5>\n"
    u"\t<BatteryTimeout : 240>\n\t<BacklightOnTap : 1>\n\t<PowerBatt : 120>\n"
    u"\t<PowerAC : 300>\n\t<BacklightOnTapAC : 1>\n\t<BatteryTimeoutAC : 240>\n"
    u"\t<BatteryTimeoutUncheckedAC : 0>\n\t<ACBrightness : 5>\n\t<ModeSound : >\n"
    u"\t<ScreenState : 5>\n\t<PhoneNumber : >\n\t<BatteryTimeoutUncheckedBatt : 0>\n"
    u"\t<Switch Time : >\n\t<Calendar Rule : >\n\t<AcceptUnknownCall : 0>\n"
    u"\t<MuteCall : 0>\n\t<BlockAcceptCall : 1>\n\t<SpeakerPhone : 0>\n"
    u"\t<PasswordState : 2>\n\t<PasswordValue : 0>\n\t<PasswordTimeout : 0>\n"
    u"\t<SwitchTime : 1>\n\t<SwitchCalendar : 1>\n\t<SwitchCellID : 1>\n"
    u"\t<EnableVolume : 1>\n\t<EnableRing : 1>\n\t<EnableNotifs : 1>\n"
    u"\t<EnableRadioBT : 1>\n\t<EnableProgrammedSwitches : 1>\n\t<Enablesound : 1>\n"
    u"\t<EnableOutlook : 1>\n\t<EnableProgramRun : 1>\n\t<EnableBckLightBatt : 1>\n"
    u"\t<EnableBckLightAC : 1>\n\t<EnablePower : 1>\n\t<EnableTransfer : 0>\n";

std::string DiskBytes(std::u16string_view text) {
  return platform::ToDiskText(text);
}

// Splits at line feeds and keeps what follows the last one as a line, even when it is empty:
// "a\nb" gives "a" and "b", "a\n" gives "a" and "".
std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t end = text.find(u'\n'); end != std::u16string_view::npos;
       start = end + 1, end = text.find(u'\n', start)) {
    lines.emplace_back(text.substr(start, end - start));
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

// Takes the text between "<" and " :". In "\t<Sound : 0>" these stand at 1 and 7, so five
// characters from 2 on give "Sound". A line lacking either mark, such as "<Mode>", comes back
// whole and so still counts when orders are compared.
std::u16string KeyOf(std::u16string_view line) {
  size_t open = line.find(u'<');
  size_t colon = line.find(u" :");
  return open == std::u16string_view::npos || colon == std::u16string_view::npos
             ? std::u16string(line)
             : std::u16string(line.substr(open + 1, colon - open - 1));
}

class DataFilesOnDevice : public ::testing::Test {
 protected:
  // Binary mode keeps the carriage returns that the byte comparisons rely on. A missing file reads
  // as an empty string, so absence is tested with Exists.
  std::string Read(std::u16string_view devicePath) const {
    std::ifstream in(m_device.HostPath(devicePath), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Also true for a folder of that name.
  bool Exists(std::u16string_view devicePath) const {
    return std::filesystem::exists(m_device.HostPath(devicePath));
  }
  std::u16string ModeText(int mode) const {
    ConfigFile file;
    file.Open(ModeFilePath(mode));
    return file.CopyText();
  }

  // Built anew with the fixture for each test, so no files carry over from one test to the next.
  test::TestDevice m_device;
  const std::u16string m_folder = u"\\Program Files\\Kivanta";
};

TEST_F(DataFilesOnDevice, GivenAFirstStartWeShouldCreateTheFoldersAndDefaultFilesOnly) {
  CreateDataFiles();
  for (const char16_t* folder : {u"KivIcons", u"KivModes", u"KivLang", u"KivCallFilter"}) {
    EXPECT_TRUE(std::filesystem::is_directory(m_device.HostPath(m_folder + u"\\" + folder)));
  }
  EXPECT_EQ(Read(m_folder + u"\\KivLog.txt"), "Log File\r\n\r\n");
  EXPECT_EQ(Read(m_folder + u"\\KivModes\\KivPhone.txt"), kGlobalBytes);
  // Runs past the five default modes to show that 6 and 7 are not made. The call lists stay absent
  // too, although FillDefaultContent has a text for them.
  for (int mode = 1; mode <= 7; ++mode) {
    EXPECT_EQ(Exists(Format(u"%s\\KivModes\\KivMode%d.txt", {m_folder, mode})), mode <= 5);
    EXPECT_FALSE(Exists(Format(u"%s\\KivCallFilter\\KivList%d.txt", {m_folder, mode})));
  }
  EXPECT_FALSE(Exists(m_folder + u"\\KivLocID.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(m_device.HostPath(m_folder + u"\\KivLang")));
}

TEST_F(DataFilesOnDevice, GivenAFirstStartWeShouldWriteModeOneWithTheDeviceEventBlocks) {
  const std::vector<test::DeviceEvent> events = test::ReadDeviceEvents();
  const auto has = [&](auto predicate) {
    return std::any_of(events.begin(), events.end(), predicate);
  };
  // Preconditions on the device's events: with only long or only short names, the byte comparison
  // below would pass without covering the other kind.
  ASSERT_TRUE(has([](const auto& e) { return e.subKey == u"Phone" && e.name.size() > 5; }));
  ASSERT_TRUE(has([](const auto& e) { return !e.name.empty() && e.name.size() <= 5; }));

  CreateDataFiles();
  EXPECT_EQ(Read(m_folder + u"\\KivModes\\KivMode1.txt"),
            DiskBytes(kMode1Entries + test::ExpectedDeviceBlocks() + u"<\\Mode>"));
}

TEST_F(DataFilesOnDevice, GivenAFirstStartWeShouldGiveEachModeItsValuesAndKeyOrder) {
  // Lists the keys whose values are not the same in all five modes; a line with any other key must
  // match mode 1 exactly.
  const struct {
    std::u16string_view key;
    std::u16string_view values[5];
  } differing[] = {
      {u"System Volume", {u"1", u"2", u"4", u"5", u"2"}},
      {u"Phone Volume", {u"1", u"2", u"4", u"5", u"2"}},
      {u"Speaker Volume", {u"1", u"2", u"4", u"5", u"3"}},
      {u"Ring Mode", {u"av3w3r", u"v3w3apw3r", u"av0pw3r", u"av0pw3r", u"c50apv3w3c150r"}},
      {u"Radio State", {u"0", u"1", u"1", u"1", u"1"}},
      {u"Mode Name", {u"Mute", u"Quiet", u"Normal", u"Loud", u"Soft"}},
      {u"Sound", {u"0", u"7", u"7", u"7", u"7"}},
      {u"Brightness", {u"5", u"6", u"7", u"8", u"8"}},
      {u"ACBrightness", {u"5", u"6", u"7", u"8", u"8"}},
  };
  CreateDataFiles();
  const std::vector<std::u16string> mode1Lines = Lines(ModeText(1));
  std::vector<std::u16string> mode1Order;
  for (const std::u16string& line : mode1Lines) {
    mode1Order.push_back(KeyOf(line));
  }
  std::vector<std::u16string> mode2Order = mode1Order;
  // Mode 2 lists three keys straight after ACBrightness.
  auto moved = std::find(mode2Order.begin(), mode2Order.end(), u"BatteryTimeoutUncheckedBatt");
  auto target = std::find(mode2Order.begin(), mode2Order.end(), u"ModeSound");
  // Moves the three keys from moved on ahead of target and keeps the order within both groups:
  // ModeSound, ScreenState, PhoneNumber, A, B, C becomes A, B, C, ModeSound, ScreenState,
  // PhoneNumber. This needs target to come before moved.
  std::rotate(target, moved, moved + 3);

  for (int mode = 1; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    ConfigFile file;
    ASSERT_TRUE(file.Open(ModeFilePath(mode)));
    std::vector<std::u16string> keys;
    for (const std::u16string& line : Lines(file.CopyText())) {
      keys.push_back(KeyOf(line));
      bool differs = false;
      for (const auto& d : differing) {
        differs = differs || KeyOf(line) == d.key;
      }
      if (!differs) {
        // Catches a difference that the table above does not list, including one in the
        // notification blocks.
        EXPECT_NE(std::find(mode1Lines.begin(), mode1Lines.end(), line), mode1Lines.end());
      }
    }
    // Comparing the whole sequence also finds missing, extra or repeated lines, which the lookup
    // above would let through.
    EXPECT_EQ(keys, mode == 2 ? mode2Order : mode1Order);
    for (const auto& d : differing) {
      EXPECT_EQ(file.GetValue(d.key), d.values[mode - 1]);
    }
  }
}

TEST_F(DataFilesOnDevice, GivenTheGlobalFileWeShouldNotRecreateMissingModes) {
  CreateDataFiles();
  ASSERT_TRUE(platform::DeleteFile(ModeFilePath(2)));
  const std::string mode3 = Read(ModeFilePath(3));
  CreateDataFiles();
  // The global file is written last, so its presence marks a finished first start and a deleted
  // mode stays deleted.
  EXPECT_FALSE(Exists(ModeFilePath(2)));
  EXPECT_EQ(Read(ModeFilePath(3)), mode3);
}

TEST_F(DataFilesOnDevice, GivenAMissingOrEmptyGlobalFileWeShouldRestoreItAndTheMissingModes) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "missing");
    CreateDataFiles();
    const std::string mode2 = Read(ModeFilePath(2));
    const std::string mode4 = Read(ModeFilePath(4));
    ConfigFile edited;
    edited.Open(ModeFilePath(3));
    // A value that differs from the default "Normal", so overwriting mode 3 with its default would
    // show.
    edited.SetValue(u"Mode Name", u"Office");
    edited.Save();
    const std::string mode3 = Read(ModeFilePath(3));
    platform::DeleteFile(ModeFilePath(2));
    platform::DeleteFile(ModeFilePath(4));
    if (empty) {
      // The temporary stream closes at once and leaves a file of zero bytes, which counts as
      // missing because it holds nothing to keep.
      std::ofstream(m_device.HostPath(GlobalConfigPath()), std::ios::trunc);
    } else {
      platform::DeleteFile(GlobalConfigPath());
    }
    CreateDataFiles();
    EXPECT_EQ(Read(GlobalConfigPath()), kGlobalBytes);
    EXPECT_EQ(Read(ModeFilePath(2)), mode2);
    EXPECT_EQ(Read(ModeFilePath(4)), mode4);
    EXPECT_EQ(Read(ModeFilePath(3)), mode3);
  }
}

// A mode file that cannot be written (a folder in its way) should not keep
// the global file from being written whole: without it every later save of
// the global settings would start a file of a few entries.
TEST_F(DataFilesOnDevice, GivenAModeFileThatCannotBeWrittenWeShouldStillWriteTheGlobalFile) {
  std::filesystem::create_directories(m_device.HostPath(ModeFilePath(4)));  // in the way
  CreateDataFiles();
  EXPECT_EQ(Read(GlobalConfigPath()), kGlobalBytes);
  // Mode 4 is left out because Exists would be true for the folder as well.
  for (int mode : {1, 2, 3, 5}) {
    EXPECT_TRUE(Exists(ModeFilePath(mode))) << mode;
  }
  EXPECT_TRUE(std::filesystem::is_directory(m_device.HostPath(ModeFilePath(4))));
}

// A global file that cannot be written (or read) is not a missing one: its
// settings are kept, and a save that cannot replace it leaves it whole.
TEST_F(DataFilesOnDevice, GivenAReadOnlyOrUnreadableGlobalFileWeShouldKeepIt) {
  namespace fs = std::filesystem;
  CreateDataFiles();
  const fs::path host = m_device.HostPath(GlobalConfigPath());
  ConfigFile custom;
  custom.Open(GlobalConfigPath());
  // Both values differ from the defaults "1" and "3", so a restored default could not pass for the
  // kept file.
  custom.SetValue(keys::kWatchCalendar, u"0");
  custom.SetValue(keys::kDefaultMode, u"5");
  ASSERT_TRUE(custom.Save());
  const std::string kept = Read(GlobalConfigPath());
  // Read-only lets Open succeed but not Save; with no permissions both fail. Each has its own
  // message.
  for (fs::perms perms : {fs::perms::owner_read, fs::perms::none}) {
    SCOPED_TRACE(static_cast<int>(perms));
    fs::permissions(host, perms);
    testing::internal::CaptureStderr();
    CreateDataFiles();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(perms == fs::perms::none ? "cannot be read" : "read-only"),
              std::string::npos)
        << said;
    EXPECT_EQ(Read(GlobalConfigPath()), kept);
    // The start must not loosen the permissions to get at the file.
    EXPECT_EQ(fs::status(host).permissions(), perms);
    ConfigFile global;
    EXPECT_EQ(global.Open(GlobalConfigPath()), perms != fs::perms::none);
    EXPECT_EQ(global.GetValue(keys::kDefaultMode), perms != fs::perms::none ? u"5" : u"");
    global.SetValue(keys::kDefaultMode, u"1");
    // SetValue changes only the text in memory, so Save has to report that the change did not
    // reach the disk.
    EXPECT_FALSE(global.Save());
    EXPECT_EQ(Read(GlobalConfigPath()), kept);
  }
  // A save keeps the file's permissions.
  fs::permissions(host, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  custom.Open(GlobalConfigPath());
  custom.SetValue(keys::kDefaultMode, u"2");
  ASSERT_TRUE(custom.Save());
  EXPECT_EQ(fs::status(host).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DataFilesOnDevice, GivenAnExistingLogWeShouldKeepItsRecords) {
  const std::string log =
      "<LogMessages : 1>\r\n\r\nLog File\r\n\r\n\r\n1-2 3:4:5  ****Apply Mode****";
  CreateDataFiles();
  std::ofstream(m_device.HostPath(EventLogPath()), std::ios::binary | std::ios::trunc) << log;
  // The log is checked at every start, even with the global file present, so this second call
  // would replace records it failed to recognise.
  CreateDataFiles();
  EXPECT_EQ(Read(EventLogPath()), log);
}

TEST_F(DataFilesOnDevice, GivenAPathWeShouldFillTheDefaultChosenByItsFileName) {
  const struct {
    std::u16string_view path;
    std::u16string expected;
  } cases[] = {
      {u"\\A\\KivModes\\KivPhone.txt", std::u16string(platform::MultiByteToWide(kGlobalBytes))},
      {u"\\A\\KivLog.txt", u"Log File\n\n"},
      {u"\\A\\KivCallFilter\\KivList6.txt",
       u"Call Numbers List\n\n\t<ContactsList : >\n\t<NumbersList : >\n"
       u"\t<ConvertedNumbersList : >\n"},
      {u"\\A\\KivModes\\KivMode1.txt", kMode1Entries + test::ExpectedDeviceBlocks() + u"<\\Mode>"},
      {u"\\A\\KivModes\\KivMode6.txt", u""},
      {u"\\A\\KivModes\\Other.txt", u""},
      {u"\\KivList\\KivLog\\KivPhone.txt", std::u16string(platform::MultiByteToWide(kGlobalBytes))},
      {u"\\KivPhone\\KivMode1x\\KivLog.txt", u"Log File\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    ConfigFile file;
    // The failed Open still gives the object its path, from which the default is chosen.
    ASSERT_FALSE(file.Open(c.path));
    FillDefaultContent(file);
    std::u16string text = file.CopyText();
    // One expected text comes from disk bytes with "\r\n" and others use "\n"; dropping "\r" on
    // both sides compares content alone.
    std::erase(text, u'\r');
    std::u16string expected = c.expected;
    std::erase(expected, u'\r');
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace kiv
