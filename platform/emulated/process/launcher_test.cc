#include "platform/emulated/process/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

namespace fs = std::filesystem;

// Given word lists, the joined command line should split back into them.
TEST(JoinCommandLineTest, SplitsBackIntoTheWords) {
  const std::vector<std::vector<std::u16string>> cases = {
      {},
      {u"Tools"},
      {u"SetMode", u"3"},
      {u"two words", u"x"},
      {u"", u"after empty"},
      {u"tab\there"},
      {u"\\Program Files\\Kivanta\\KivTools.exe", u"Lock"},
  };
  for (const auto& words : cases) {
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(words)), words);
  }
  EXPECT_EQ(JoinCommandLine({u"SetMode", u"3"}), u"SetMode 3");
}

class LauncherTest : public ::testing::Test {
 protected:
  // A program on the device that records what it was given and exits 3.
  void InstallProbe(std::u16string_view devicePath) {
    fs::path script = m_device.root().parent_path() / "probe.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf '%s|%s|%s' \"$KIV_DEVICE\" \"$KIV_MODULE\" \"$KIV_CMDLINE\" "
                             "> \"$KIV_DEVICE/probe.txt\"\n"
                             "exit 3\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::path link = m_device.HostPath(devicePath);
    fs::create_directories(link.parent_path());
    fs::create_symlink(script, link);
  }

  std::string ProbeOutput() const {
    std::ifstream in(m_device.root() / "probe.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  kiv::test::TestDevice m_device;
};

// Given a link to a program, we should run it with the device, its device
// path and its command line in the environment, and return its exit code.
TEST_F(LauncherTest, RunsLinkedProgramsWithTheirIdentity) {
  InstallProbe(u"\\Program Files\\Test\\Probe.exe");
  Launch launch = LaunchProgram(u"\\program files\\test\\probe.exe", u"SetMode \"2\"");
  ASSERT_TRUE(launch) << launch.error;
  EXPECT_EQ(WaitProgram(launch.pid), 3);
  EXPECT_EQ(ProbeOutput(), fs::absolute(m_device.root()).string() +
                               "|\\program files\\test\\probe.exe|SetMode \"2\"");
  EXPECT_EQ(WaitProgram(launch.pid), -1);  // already reaped
}

// Given a program, which may outlive its starter, it should hold none of the
// starter's streams open (a reader of them would wait for ever): input and
// output go nowhere, errors to the device's program log.
TEST_F(LauncherTest, KeepsProgramsOffTheStartersStreams) {
  fs::path script = m_device.root().parent_path() / "fds.sh";
  std::ofstream(script) << "#!/bin/sh\n"
                           "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                           "echo \"$fds\" > \"$KIV_DEVICE/fds.txt\"\n"
                           "echo crashed >&2\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::create_directories(m_device.HostPath(u"\\Program Files\\Test"));
  fs::create_symlink(script, m_device.HostPath(u"\\Program Files\\Test\\Fds.exe"));
  Launch launch = LaunchProgram(u"\\Program Files\\Test\\Fds.exe", u"");
  ASSERT_TRUE(launch) << launch.error;
  EXPECT_EQ(WaitProgram(launch.pid), 0);
  std::ifstream in(m_device.root() / "fds.txt");
  fs::path log = fs::canonical(m_device.root() / kProgramLog);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "/dev/null\n/dev/null\n" + log.string() + "\n");
  std::ifstream errors(log);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "crashed\n");
}

// Given paths that are not Kivanta programs, we should start nothing and say
// why.
TEST_F(LauncherTest, RefusesWhatIsNotAProgramLink) {
  fs::create_symlink(m_device.root() / "no-such-binary", m_device.HostPath(u"\\Windows\\dead.exe"));
  for (const char16_t* path : {u"\\Windows\\cprog.exe", u"\\Windows\\missing.exe",
                               u"\\Windows\\dead.exe", u"\\..\\escape.exe"}) {
    Launch launch = LaunchProgram(path, u"");
    EXPECT_FALSE(launch);
    EXPECT_FALSE(launch.error.empty());
  }
}

}  // namespace
}  // namespace platform::emulated
