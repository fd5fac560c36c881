// The real program on the device: the background window's radio hands the
// serving cell to the cell check.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "KivTools/config/data_files.h"
#include "KivTools/switching/switching_test_util.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

// A word the program does not know: the data files and the background
// window, without the mode indicator that a start without words shows.
const std::string kStartWithoutWindow = "Boot";

class CellSwitchProcessTest : public ::testing::Test {
 protected:
  void TearDown() override { m_device.Kivdevice({"poweroff"}); }

  std::string CellLog() const {
    std::ifstream in(m_device.HostPath(CellIdFilePath()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The radio answers on its own thread, possibly after the start settled.
  bool WaitForCellLogLine(const std::string& line) const {
    return test::Eventually([&] { return CellLog().find(line) != std::string::npos; });
  }

  test::TestDevice m_device;
};

TEST_F(CellSwitchProcessTest, GivenCellWatchingTheBackgroundProcessShouldLogAndSwitchByCell) {
  ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-16 09:00:00"}).exitCode, 0);
  CreateDataFiles();
  test::SetGlobal(u"WatchCellID", u"1");
  test::SetGlobal(u"SwitchCellID", u"1");
  test::SetModeValue(2, u"CellLacID", u"1234-5678/");
  std::ofstream(m_device.HostPath(CellIdFilePath()), std::ios::binary)
      << "<TimeInterval : 0:15>\r\n\r\n";
  ASSERT_EQ(m_device.Kivdevice({"radio", "cell", "1234", "5678"}).exitCode, 0);

  ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);

  ASSERT_TRUE(WaitForCellLogLine("9:0 : 1234-5678\r\n")) << CellLog();
  EXPECT_TRUE(CellLog().starts_with("<TimeInterval : 0:15>\r\n\r\n9:0 : 1234-5678\r\n"));
  ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
  EXPECT_EQ(test::Global(u"DefaultMode"), u"2");
}

}  // namespace
}  // namespace kiv
