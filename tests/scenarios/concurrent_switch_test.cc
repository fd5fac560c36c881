// Switches started at the same moment by different processes.
#include <sys/wait.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class ConcurrentSwitch : public Scenario {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-16 09:00:00"});
    // The data files and the background window, as after the first start.
    ASSERT_EQ(m_device.Run("KivTools", {"Boot"}), 0);
  }

  // What a switch leaves: the current mode, the control panel's registry
  // and the device's states, without the counts of signals that every
  // switch adds to.
  std::string State() const {
    std::string state = "DefaultMode " + Mode() + "\n";
    std::istringstream lines(Ok({"reg", "dump", "HKCU", "\\ControlPanel"}) + Ok({"states"}));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("reloads ") == std::string::npos && line.find(".sets ") == std::string::npos) {
        state += line + "\n";
      }
    }
    return state;
  }

  std::string SoloState(int mode) const {
    Ok({"exec", "KivTools", "SetMode", "3"});
    Ok({"exec", "KivTools", "SetMode", std::to_string(mode)});
    return State();
  }

  // Both switches as processes of their own, started together.
  void SwitchTogether(int first, int second) const {
    std::vector<int> pids;
    for (int mode : {first, second}) {
      std::string stem = (m_device.root().parent_path() / ("race" + std::to_string(mode))).string();
      pids.push_back(SpawnHostCommand({KivdevicePath().string(), "--root", m_device.root().string(),
                                       "exec", "KivTools", "SetMode", std::to_string(mode)},
                                      stem + ".out", stem + ".err"));
    }
    for (int pid : pids) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
};

// Given SetMode 2 and SetMode 4 started together, again and again, the
// device should each time end in the state one of them leaves alone: the
// registry, the states and DefaultMode of the same mode. Without a lock
// about a tenth of the runs mixed them (mode 4's registry with
// DefaultMode 2, one mode's volume with the other's ringer).
TEST_F(ConcurrentSwitch, TwoSwitchesAtOnceLeaveOneModesState) {
  const std::string two = SoloState(2);
  const std::string four = SoloState(4);
  ASSERT_NE(two, four);
  for (int round = 0; round < 20; ++round) {
    Ok({"exec", "KivTools", "SetMode", "3"});
    SwitchTogether(2, 4);
    Ok({"wait-idle"});
    std::string state = State();
    EXPECT_TRUE(state == two || state == four) << "round " << round << ":\n" << state;
  }
}

}  // namespace
}  // namespace kiv::test
