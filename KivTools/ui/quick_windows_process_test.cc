// The windows in programs of their own on the device, driven from outside
// through kivdevice as a person on the web screen drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KivTools/config/global_config.h"
#include "common/data_paths.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class QuickWindowsProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
  }
  std::string Windows() const { return m_device.Kivdevice({"windows"}).out; }

  test::TestDevice m_device;
};

// Given the tools window of one process showing the switch options, a
// second "Tools" should open nothing new: the first process gets the
// activate message and repeats its full-screen request, and the second
// applies the current mode again.
TEST_F(QuickWindowsProcessTest, ASecondToolsStartActivatesTheOpenWindowInItsOwnProcess) {
  ASSERT_EQ(m_device.Run("KivTools", {"Tools"}), 0);
  ASSERT_EQ(m_device.Kivdevice({"tap", "120", "120"}).exitCode, 0);  // "Control"
  ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
  EXPECT_THAT(m_device.Kivdevice({"screen"}).out, HasSubstr("Handle Phone Events"));
  const int64_t since = m_device.LastJournalSeq();
  ASSERT_EQ(m_device.Run("KivTools", {"Tools"}), 0);
  // The activate message is posted: the first process handles it in its own
  // time.
  EXPECT_TRUE(test::Eventually([&] {
    std::vector<std::string> journal = m_device.JournalLines(since);
    return std::find(journal.begin(), journal.end(), "SHFullScreen \"KivTools\" 0x2A") !=
           journal.end();
  }));
  EXPECT_THAT(m_device.JournalLines(since), Contains(HasSubstr("CeRunAppAtTime")));
  std::string windows = Windows();
  size_t tools = 0;
  for (size_t at = windows.find("\" KivTools"); at != std::string::npos;
       at = windows.find("\" KivTools", at + 1)) {
    ++tools;
  }
  EXPECT_EQ(tools, 2u);  // the tools window and its switch options
}

// Given repeated starts without words, the indicator of the first should
// step and, once the starts stop, apply the mode shown.
TEST_F(QuickWindowsProcessTest, RepeatedStartsStepTheIndicator) {
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "3"}), 0);
  ASSERT_EQ(m_device.Run("KivTools"), 0);
  EXPECT_THAT(m_device.Kivdevice({"screen"}).out, HasSubstr("Normal"));
  ASSERT_EQ(m_device.Run("KivTools"), 0);
  ASSERT_EQ(m_device.Run("KivTools"), 0);
  EXPECT_THAT(m_device.Kivdevice({"screen"}).out, HasSubstr("Soft"));
  EXPECT_TRUE(test::Eventually([&] { return Windows().find("KivGraph") == std::string::npos; }));
  EXPECT_EQ(ReadGlobalValue(keys::kDefaultMode), u"5");
  std::vector<std::string> journal = m_device.JournalLines();
  EXPECT_THAT(journal, Contains("SendMessage \"KivGraph\" 0x54D 0 0"));
}

}  // namespace
}  // namespace kiv
