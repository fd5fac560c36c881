// kivdevice run as a separate process against a test device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "emulator/setup/device_builder.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
using kiv::test::CommandResult;
using kiv::test::RunHostCommand;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class KivdeviceTest : public ::testing::Test {
 protected:
  CommandResult Kivdevice(const std::vector<std::string>& args) const {
    return m_device.Kivdevice(args);
  }
  // The one line a failing command should print.
  static void ExpectOneErrorLine(const CommandResult& result) {
    EXPECT_NE(result.exitCode, 0);
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n"));
  }

  kiv::test::TestDevice m_device;
};

struct RoundTrip {
  std::vector<std::string> set;  // VALUE TYPE DATA
  std::string shown;
};

// Given a value written with reg set, reg get should print its type and data
// the way the device stores it.
TEST_F(KivdeviceTest, RegSetThenGet) {
  const RoundTrip cases[] = {
      {{"Volume", "REG_DWORD", "0x99999999"}, "REG_DWORD 0x99999999\n"},
      {{"Count", "REG_DWORD", "42"}, "REG_DWORD 0x0000002A\n"},
      {{"Negative", "REG_DWORD", "-1"}, "REG_DWORD 0xFFFFFFFF\n"},
      {{"Tone", "REG_SZ", "mystic "}, "REG_SZ mystic \n"},
      {{"Path", "REG_SZ", "\\Windows\\Rings\\Ring1.wav"}, "REG_SZ \\Windows\\Rings\\Ring1.wav\n"},
      {{"", "REG_SZ", "Display name"}, "REG_SZ Display name\n"},
      {{"Blob", "REG_BINARY", "00FFa0"}, "REG_BINARY 00ffa0\n"},
  };
  for (const RoundTrip& c : cases) {
    std::vector<std::string> set = {"reg", "set", "HKCU", "\\Test\\Key"};
    set.insert(set.end(), c.set.begin(), c.set.end());
    ASSERT_EQ(Kivdevice(set).exitCode, 0) << c.shown;
    CommandResult get = Kivdevice({"reg", "get", "HKCU", "\\test\\KEY", c.set[0]});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, c.shown);
  }
  // Omitting the value name reads the default value.
  EXPECT_EQ(Kivdevice({"reg", "get", "HKCU", "Test\\Key"}).out, "REG_SZ Display name\n");
  // The write is visible to this process through the registry.
  EXPECT_EQ(platform::RegReadDword(platform::Hive::CurrentUser, u"\\Test\\Key", u"Count"), 42u);
}

// Given a missing key or value, reg get should fail with exit 1 and one line
// on stderr; bad data for reg set should fail without writing.
TEST_F(KivdeviceTest, RegReportsWhatIsMissingOrWrong) {
  CommandResult noKey = Kivdevice({"reg", "get", "HKCU", "\\No\\Such\\Key", "V"});
  EXPECT_EQ(noKey.exitCode, 1);
  ExpectOneErrorLine(noKey);
  CommandResult noValue = Kivdevice({"reg", "get", "HKCU", "\\ControlPanel\\Volume", "Nope"});
  EXPECT_EQ(noValue.exitCode, 1);
  ExpectOneErrorLine(noValue);
  EXPECT_TRUE(noValue.out.empty());
  for (std::vector<std::string> bad : {
           std::vector<std::string>{"reg", "set", "HKCU", "\\K", "V", "REG_DWORD", "12x"},
           {"reg", "set", "HKCU", "\\K", "V", "REG_DWORD", "0x100000000"},
           {"reg", "set", "HKCU", "\\K", "V", "REG_BINARY", "abc"},
           {"reg", "set", "HKCU", "\\K", "V", "REG_MULTI_SZ", "x"},
           {"reg", "set", "HKXX", "\\K", "V", "REG_SZ", "x"},
           {"reg", "get", "HKCU"},
           {"reg", "frobnicate"},
       }) {
    ExpectOneErrorLine(Kivdevice(bad));
  }
  EXPECT_FALSE(platform::RegKey::Open(platform::Hive::CurrentUser, u"\\K"));
}

// Given a key, reg dump should print one line per value with hive, key,
// name, type and data, subkeys after their parent's values.
TEST_F(KivdeviceTest, RegDumpListsValues) {
  Kivdevice({"reg", "set", "HKLM", "\\Dump", "", "REG_SZ", "top"});
  Kivdevice({"reg", "set", "HKLM", "\\Dump\\Child", "Two Words", "REG_DWORD", "3"});
  CommandResult dump = Kivdevice({"reg", "dump", "HKLM", "dump"});
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "HKLM \\dump \"\" REG_SZ top\n"
            "HKLM \\dump\\Child Two Words REG_DWORD 0x00000003\n");
  CommandResult all = Kivdevice({"reg", "dump"});
  EXPECT_THAT(all.out, HasSubstr("HKCU \\ControlPanel\\Volume Volume REG_DWORD 0x"));
  EXPECT_THAT(all.out, HasSubstr("HKLM \\Dump\\Child Two Words REG_DWORD 0x00000003\n"));
}

// Given a device path, path should print its host path under fs/, matching
// existing folders without regard to case, whether or not the file exists.
TEST_F(KivdeviceTest, PathPrintsTheHostPath) {
  CommandResult result = Kivdevice({"path", "\\windows\\RINGS\\New Tone.wav"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            (fs::absolute(m_device.root()) / "fs/Windows/Rings/New Tone.wav").string() + "\n");
  ExpectOneErrorLine(Kivdevice({"path", "\\..\\outside"}));
}

// Given writes by kivdevice, journal should list them as
// "SEQ TIME PID CALL ARGS", and --since should skip the older ones.
TEST_F(KivdeviceTest, JournalListsEntries) {
  platform::emulated::SetClockFrozen({2024, 6, 6, 1, 8, 5, 9, 0});
  Kivdevice({"reg", "set", "HKCU", "\\ControlPanel\\Volume", "Volume", "REG_DWORD", "0"});
  int64_t mark = m_device.LastJournalSeq();
  Kivdevice({"reg", "set", "HKCU", "\\ControlPanel\\Volume", "Mute", "REG_DWORD", "7"});
  CommandResult all = Kivdevice({"journal"});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_THAT(all.out, MatchesRegex("1 2024-06-01 08:05:09 [0-9]+ RegSetValue HKCU "
                                    "\\\\ControlPanel\\\\Volume Volume REG_DWORD 0x00000000\n"
                                    "2 2024-06-01 08:05:09 [0-9]+ RegSetValue HKCU "
                                    "\\\\ControlPanel\\\\Volume Mute REG_DWORD 0x00000007\n"));
  CommandResult since = Kivdevice({"journal", "--since", std::to_string(mark)});
  EXPECT_THAT(since.out, MatchesRegex("2 [^\n]* Mute REG_DWORD 0x00000007\n"));
  ExpectOneErrorLine(Kivdevice({"journal", "--since", "later"}));
}

// Given clock commands, the device clock should change for every process of
// the device, this one included.
TEST_F(KivdeviceTest, ClockCommands) {
  EXPECT_EQ(Kivdevice({"clock", "set", "2024-02-29 23:59:30"}).exitCode, 0);
  EXPECT_EQ(Kivdevice({"clock", "show"}).out, "2024-02-29 23:59:30 frozen\n");
  platform::SystemTime now = platform::GetLocalTime();
  EXPECT_EQ(now.day, 29);
  EXPECT_EQ(now.dayOfWeek, 4);
  EXPECT_EQ(Kivdevice({"clock", "offset", "-60000"}).exitCode, 0);
  EXPECT_EQ(platform::emulated::GetClockState().offsetMs, -60000);
  EXPECT_THAT(Kivdevice({"clock", "show"}).out, MatchesRegex("[-0-9: ]+ real offset -60000\n"));
  EXPECT_EQ(Kivdevice({"clock", "real"}).exitCode, 0);
  EXPECT_FALSE(platform::emulated::GetClockState().frozen);
  EXPECT_THAT(Kivdevice({"clock", "show"}).out, MatchesRegex("[-0-9: ]+ real\n"));
  ExpectOneErrorLine(Kivdevice({"clock", "set", "2023-02-29 10:00:00"}));
  ExpectOneErrorLine(Kivdevice({"clock", "stop"}));
}

// Given offsets that would overflow or move the clock outside the years that
// "clock set" takes, offset should refuse them and leave the clock alone.
TEST_F(KivdeviceTest, ClockOffsetRefusesTimesSetWouldRefuse) {
  ASSERT_EQ(Kivdevice({"clock", "offset", "-60000"}).exitCode, 0);
  for (const char* offset : {"9223372036854775807", "-9223372036854775808", "922337203685477580",
                             "315569520000000", "-15000000000000"}) {
    SCOPED_TRACE(offset);
    ExpectOneErrorLine(Kivdevice({"clock", "offset", offset}));
    EXPECT_EQ(platform::emulated::GetClockState().offsetMs, -60000);
    EXPECT_EQ(Kivdevice({"clock", "show"}).exitCode, 0);
  }
  EXPECT_EQ(Kivdevice({"clock", "offset", "200000000000000"}).exitCode, 0);  // about 8300
  EXPECT_LT(platform::GetLocalTime().year, 10000);
}

// Given a program on the device, exec should run it with the words as its
// command line (quoted where needed) and the device path as its module.
TEST_F(KivdeviceTest, ExecRunsAProgramWithItsWords) {
  fs::path script = m_device.root().parent_path() / "probe.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$KIV_MODULE\" \"$KIV_CMDLINE\" > "
                           "\"$KIV_DEVICE/probe.txt\"\nexit 5\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::create_symlink(script, m_device.HostPath(u"\\Program Files\\Kivanta\\Probe.exe"));

  CommandResult result = Kivdevice({"exec", "Probe", "SetMode", "two words", ""});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::ifstream in(m_device.root() / "probe.txt");
  std::string probe(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(probe, "\\Program Files\\Kivanta\\Probe.exe|SetMode \"two words\" \"\"");
  EXPECT_THAT(result.err, HasSubstr("exit code 5"));

  ExpectOneErrorLine(Kivdevice({"exec", "NoSuchProgram"}));
  ExpectOneErrorLine(Kivdevice({"exec", "Probe", "say \"hi\""}));
}

// Given the shortcut program, exec should start it and return once it ended.
TEST_F(KivdeviceTest, ExecStartsTheShortcutProgram) {
  EXPECT_EQ(m_device.Run("KivToolsShortCut"), 0);
}

// Given bad command lines, kivdevice should print one clear line and fail.
TEST_F(KivdeviceTest, RejectsBadInput) {
  const std::string root = m_device.root().string();
  const std::string kivdevice = kiv::test::KivdevicePath().string();
  fs::path scratch = m_device.root().parent_path();
  fs::create_directories(scratch / "plain");
  const std::vector<std::vector<std::string>> cases = {
      {kivdevice},
      {kivdevice, "--root", root, "fly"},
      {kivdevice, "--colour", "--root", root, "journal"},
      {kivdevice, "--root", (scratch / "missing").string(), "journal"},
      {kivdevice, "--root", (scratch / "plain").string(), "journal"},
      {kivdevice, "--root", (scratch / "probe-file").string(), "journal"},
  };
  std::ofstream(scratch / "probe-file") << "x";
  for (const std::vector<std::string>& argv : cases) {
    CommandResult result = RunHostCommand(argv, scratch);
    SCOPED_TRACE(argv.back());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n"));
  }
  CommandResult help = RunHostCommand({kivdevice, "--help"}, scratch);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("reg get HIVE KEY [VALUE]"));
}

// Given a device made by a newer build, kivdevice should refuse it clearly.
TEST_F(KivdeviceTest, RefusesANewerDevice) {
  platform::emulated::WriteMeta("schema_version",
                                std::to_string(platform::emulated::kDeviceSchemaVersion + 1));
  CommandResult result = Kivdevice({"journal"});
  ExpectOneErrorLine(result);
  EXPECT_THAT(result.err, HasSubstr("newer"));
}

class KivdeviceInitTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::emulated::SetDeviceRoot(std::nullopt); }
  CommandResult Kivdevice(const fs::path& root, std::vector<std::string> args) const {
    args.insert(args.begin(), {kiv::test::KivdevicePath().string(), "--root", root.string()});
    return RunHostCommand(args, m_temp.path());
  }

  kiv::test::TempFolder m_temp{"kivinit"};
};

// Given a new folder, init should build a device; on an existing device it
// should refuse unless forced, and --force should give a fresh device.
TEST_F(KivdeviceInitTest, BuildsAndReplacesDevices) {
  fs::path root = m_temp.path() / "phone";
  CommandResult first = Kivdevice(root, {"init"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(IsDevice(root));
  EXPECT_TRUE(fs::is_symlink(root / "fs/Program Files/Kivanta/KivTools.exe"));
  EXPECT_EQ(fs::read_symlink(root / "fs/Program Files/Kivanta/KivTools.exe"),
            fs::path(KIV_BIN_DIR) / "KivTools");
  ASSERT_EQ(Kivdevice(root, {"reg", "set", "HKCU", "\\Mine", "V", "REG_DWORD", "1"}).exitCode, 0);

  CommandResult again = Kivdevice(root, {"init"});
  EXPECT_NE(again.exitCode, 0);
  EXPECT_THAT(again.err, HasSubstr("--force"));
  EXPECT_EQ(Kivdevice(root, {"reg", "get", "HKCU", "\\Mine", "V"}).exitCode, 0);

  ASSERT_EQ(Kivdevice(root, {"init", "--force", "--profile", "standard"}).exitCode, 0);
  EXPECT_EQ(Kivdevice(root, {"reg", "get", "HKCU", "\\Mine", "V"}).exitCode, 1);
  EXPECT_EQ(Kivdevice(root, {"journal"}).out, "");
}

// Given folders that must not or cannot hold a device, init should refuse
// with one line and touch nothing.
TEST_F(KivdeviceInitTest, RefusesUnsuitableFolders) {
  std::ofstream(m_temp.path() / "file") << "x";
  fs::create_directories(m_temp.path() / "busy");
  std::ofstream(m_temp.path() / "busy" / "keep.txt") << "mine";
  const std::vector<std::pair<fs::path, std::vector<std::string>>> cases = {
      {m_temp.path() / "busy", {"init", "--force"}},
      {m_temp.path() / "busy", {"init"}},
      {m_temp.path() / "file" / "below", {"init"}},
      {m_temp.path() / "fresh", {"init", "--profile", "no-such-profile"}},
      {m_temp.path() / "fresh", {"init", "--colour"}},
  };
  for (const auto& [root, args] : cases) {
    CommandResult result = Kivdevice(root, args);
    SCOPED_TRACE(root.string() + " " + args.back());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_THAT(result.err, MatchesRegex("kivdevice: [^\n]+\n"));
  }
  EXPECT_TRUE(fs::exists(m_temp.path() / "busy" / "keep.txt"));
  EXPECT_FALSE(IsDevice(m_temp.path() / "fresh"));
}

}  // namespace
}  // namespace emulator
