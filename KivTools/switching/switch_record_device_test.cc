// Switches stopped where a kill would stop them, and the next start.
#include "KivTools/config/switch_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "KivTools/config/global_config.h"
#include "KivTools/modes/apply_test_fixture.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/switching_test_util.h"
#include "platform/codepage.h"

namespace kiv {
namespace {

struct Killed {};

enum class Kind { Hand, Automatic };

struct KillPoint {
  SwitchPoint point;
  int index;
};

// Every point a switch passes: the record, the global values, each of the
// ten groups of settings, the settings, the notification blocks.
std::vector<KillPoint> KillPoints() {
  std::vector<KillPoint> points = {{SwitchPoint::Recorded, 0}, {SwitchPoint::ValuesWritten, 0}};
  for (int group = 0; group < 10; ++group) {
    points.push_back({SwitchPoint::Group, group});
  }
  points.push_back({SwitchPoint::Settings, 0});
  points.push_back({SwitchPoint::Notifications, 0});
  return points;
}

std::string Describe(Kind kind, const KillPoint& kill) {
  const char* names[] = {"recorded", "values written", "group", "settings", "notifications"};
  return std::string(kind == Kind::Hand ? "by hand, " : "automatic, ") +
         names[static_cast<int>(kill.point)] + " " + std::to_string(kill.index);
}

class KilledSwitchTest : public test::ApplyFixture {
 protected:
  void SetUp() override {
    ApplyFixture::SetUp();
    // Mode 4 starts a program: a completion must not start it again.
    test::SetModeValue(4, u"ProgramToRun", u"\\Windows\\prog.exe");
    test::SetModeValue(4, u"EnableProgramRun", u"1");
  }
  void TearDown() override {
    SetSwitchInterruption(nullptr);
    ApplyFixture::TearDown();
  }

  static void Switch(Kind kind, int mode) {
    if (kind == Kind::Hand) {
      SetModeByHand(mode);
    } else {
      SwitchAutomatically(mode);
    }
  }
  // What a switch leaves on the device and in the global file (without the
  // counts of reloads and signals, which every application adds to).
  std::string DeviceState() const {
    std::string states;
    std::istringstream lines(m_device.Kivdevice({"states"}).out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(".reloads ") == std::string::npos && line.find(".sets ") == std::string::npos) {
        states += line + "\n";
      }
    }
    return m_device.Kivdevice({"reg", "dump"}).out + states + "DefaultMode " +
           platform::WideToMultiByte(test::Global(keys::kDefaultMode));
  }
  int ProgramStarts(int64_t since) const {
    std::vector<std::string> lines = m_device.JournalLines(since);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("CreateProcess \\windows\\prog.exe") != std::string::npos;
    }));
  }
};

// Given a switch by hand or an automatic one stopped at any point, the next
// start of the program should leave the device as the whole switch does,
// without the record and without starting the mode's program a second time.
TEST_F(KilledSwitchTest, ASwitchKilledAnywhereIsWholeAfterTheNextStart) {
  for (Kind kind : {Kind::Hand, Kind::Automatic}) {
    Switch(kind, 1);
    int64_t since = m_device.LastJournalSeq();
    Switch(kind, 4);
    ASSERT_EQ(ProgramStarts(since), 1);
    const std::string whole = DeviceState();
    for (const KillPoint& kill : KillPoints()) {
      SCOPED_TRACE(Describe(kind, kill));
      Switch(kind, 1);
      ASSERT_FALSE(ReadSwitchRecord());
      since = m_device.LastJournalSeq();
      SetSwitchInterruption([kill](SwitchPoint point, int index) {
        if (point == kill.point && index == kill.index) {
          throw Killed{};
        }
      });
      EXPECT_THROW(Switch(kind, 4), Killed);
      SetSwitchInterruption(nullptr);
      EXPECT_TRUE(ReadSwitchRecord());
      ASSERT_EQ(m_device.Run("KivTools", {"Nothing"}), 0);
      EXPECT_EQ(DeviceState(), whole);
      EXPECT_FALSE(ReadSwitchRecord());
      EXPECT_LE(ProgramStarts(since), 1);
    }
  }
}

// Given no kill, a switch holds the switch lock from its record on, leaves
// no record and writes in the order it always has: by hand the current mode
// first, automatically the settings first.
TEST_F(KilledSwitchTest, AWholeSwitchLeavesNoRecord) {
  for (Kind kind : {Kind::Hand, Kind::Automatic}) {
    std::vector<SwitchPoint> seen;
    SetSwitchInterruption([&seen](SwitchPoint point, int) {
      EXPECT_TRUE(test::SwitchLockHeld()) << "no other start may come in";
      if (point != SwitchPoint::Group) {
        seen.push_back(point);
      }
    });
    Switch(kind, kind == Kind::Hand ? 2 : 5);
    SetSwitchInterruption(nullptr);
    EXPECT_FALSE(ReadSwitchRecord());
    const std::vector<SwitchPoint> hand = {SwitchPoint::Recorded, SwitchPoint::ValuesWritten,
                                           SwitchPoint::Settings, SwitchPoint::Notifications};
    const std::vector<SwitchPoint> automatic = {SwitchPoint::Recorded, SwitchPoint::Settings,
                                                SwitchPoint::Notifications,
                                                SwitchPoint::ValuesWritten};
    EXPECT_EQ(seen, kind == Kind::Hand ? hand : automatic);
  }
}

}  // namespace
}  // namespace kiv
