// Stories told through kivdevice only: the real programs as device
// processes, the radio driven from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_device.h"

namespace kiv {
namespace {

// A word the program does not know: the data files and the background
// window, without the mode indicator that a start without words shows.
const std::string kStartWithoutWindow = "Boot";

class TelephonyScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    m_device.Kivdevice({"clock", "set", "2026-12-16 09:00:00"});
    // The first start stays alive as the background window with the radio.
    ASSERT_EQ(m_device.Run("KivTools", {kStartWithoutWindow}), 0);
    ASSERT_NE(m_device.Kivdevice({"windows"}).out.find("KivWnd"), std::string::npos);
  }
  void TearDown() override { m_device.Kivdevice({"poweroff"}); }

  void EditModeFile(int mode, const std::string& from, const std::string& to) const {
    auto path = m_device.HostPath(u"\\Program Files\\Kivanta\\KivModes\\KivMode" +
                                  std::u16string(1, static_cast<char16_t>(u'0' + mode)) + u".txt");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
  }

  int Count(const std::vector<std::string>& lines, std::string_view prefix) const {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  test::TestDevice m_device;
};

// Given the current mode turns every caller away, when calls come in, the
// background process should hang up each, close the phone application when it
// runs, and start it again.
TEST_F(TelephonyScenario, FilteredCallsAreHungUp) {
  EditModeFile(3, "<EnableTransfer : 0>", "<EnableTransfer : 1>");
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "3"}), 0);
  for (int call = 1; call <= 2; ++call) {
    const int64_t since = m_device.LastJournalSeq();
    ASSERT_EQ(m_device.Kivdevice({"radio", "incoming", "0612345678"}).exitCode, 0);
    ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
    std::vector<std::string> lines = m_device.JournalLines(since);
    EXPECT_EQ(Count(lines, "RIL_Hangup"), 1) << "call " << call;
    EXPECT_EQ(Count(lines, "CreateProcess \\windows\\cprog.exe -n"), 1) << "call " << call;
    // The phone application of power-on, then the one each call restarted.
    EXPECT_EQ(Count(lines, "TerminateProcess"), 1) << "call " << call;
    EXPECT_NE(m_device.Kivdevice({"radio", "state"}).out.find("call idle"), std::string::npos);
  }
}

// Given the default modes (no filter), a call should ring on untouched.
TEST_F(TelephonyScenario, AnAcceptedCallRings) {
  const int64_t since = m_device.LastJournalSeq();
  ASSERT_EQ(m_device.Kivdevice({"radio", "incoming", "0612345678"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"radio", "ring"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
  std::vector<std::string> lines = m_device.JournalLines(since);
  EXPECT_EQ(Count(lines, "RIL_Hangup"), 0);
  EXPECT_EQ(Count(lines, "RIL_Answer"), 0);
  EXPECT_NE(m_device.Kivdevice({"radio", "state"}).out.find("rings 2"), std::string::npos);
}

// Given cell watching, the wake-up helper should register its next run ten
// minutes on and make the background window query the serving cell afresh.
TEST_F(TelephonyScenario, TheWakeUpHelperReschedulesAndRestartsTheRadio) {
  const int64_t since = m_device.LastJournalSeq();
  ASSERT_EQ(m_device.Run("KivWakeUp"), 0);
  EXPECT_NE(m_device.Kivdevice({"wakeups"}).out.find("KivWakeUp.exe 2026-12-16 09:10:"),
            std::string::npos);
  std::vector<std::string> lines = m_device.JournalLines(since);
  EXPECT_EQ(Count(lines, "SendMessage \"KivWnd\" 0x631"), 1);
  EXPECT_EQ(Count(lines, "RIL_Deinitialize"), 1);
  EXPECT_EQ(Count(lines, "RIL_GetCellTowerInfo"), 1);
}

// Given a mode chosen by hand during a connected call, the call's end should
// apply that mode whole, once, so that the device is not left half in it; a
// later call during which nothing was chosen should end with nothing applied.
TEST_F(TelephonyScenario, AModeChosenDuringACallIsAppliedWholeWhenItEnds) {
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "4"}), 0);
  const std::string loud = m_device.Kivdevice({"reg", "dump"}).out;
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "3"}), 0);
  ASSERT_NE(m_device.Kivdevice({"reg", "dump"}).out, loud);
  auto applications = [&](int64_t since) {
    return Count(m_device.JournalLines(since), "RegSetValue HKCU \\ControlPanel\\Volume Volume");
  };

  ASSERT_EQ(m_device.Kivdevice({"radio", "incoming", "0612345678"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"radio", "answer"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
  int64_t since = m_device.LastJournalSeq();
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "4"}), 0);
  EXPECT_EQ(applications(since), 0);  // held back while the call is connected
  ASSERT_EQ(m_device.Kivdevice({"radio", "hangup"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
  EXPECT_EQ(m_device.Kivdevice({"reg", "dump"}).out, loud);
  EXPECT_EQ(applications(since), 1);
  EXPECT_NE(m_device.Kivdevice({"why"}).out.find("call end"), std::string::npos)
      << m_device.Kivdevice({"why"}).out;
  std::error_code noRecord;  // emptied: no switch recorded
  EXPECT_EQ(std::filesystem::file_size(
                m_device.HostPath(u"\\Program Files\\Kivanta\\KivSwitch.txt"), noRecord),
            0u);

  since = m_device.LastJournalSeq();
  ASSERT_EQ(m_device.Kivdevice({"radio", "incoming", "0612345678"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"radio", "answer"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"radio", "hangup"}).exitCode, 0);
  ASSERT_EQ(m_device.Kivdevice({"wait-idle"}).exitCode, 0);
  EXPECT_EQ(applications(since), 0);
}

}  // namespace
}  // namespace kiv
