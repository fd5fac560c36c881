// A switch on a device whose store fills up, told through kivdevice and the
// program's exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class FullDisk : public Scenario {
 protected:
  // KivTools SetMode n under a file size limit of `blocks` 512-byte blocks,
  // which fails every write past it as a full disk does: what it says, and
  // its exit status on the last line.
  std::string SetModeWithRoomFor(int mode, int blocks) const {
    const std::string command = "(trap '' XFSZ; ulimit -f " + std::to_string(blocks) +
                                "; KIV_DEVICE='" + m_device.root().string() + "' '" + KIV_BIN_DIR +
                                "/KivTools' SetMode " + std::to_string(mode) +
                                " 2>&1; echo \"exit $?\")";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    for (char buffer[256]; pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe);) {
      out += buffer;
    }
    if (pipe != nullptr) {
      ::pclose(pipe);
    }
    return out;
  }
  std::string Registry() const { return Ok({"reg", "dump"}); }
};

// Given no room at all, or room for the small data files but not for the
// device's settings, a switch should fail with its exit status and a line,
// and the first start with room should leave the current mode and the
// settings agreeing: nothing switched, or the whole switch.
TEST_F(FullDisk, ASwitchThatCannotWriteSaysSoAndTheNextStartCompletesIt) {
  ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "1"}), 0);
  const std::string mute = Registry();
  for (int blocks : {0, 8}) {
    SCOPED_TRACE(blocks);
    ASSERT_EQ(m_device.Run("KivTools", {"SetMode", "4"}), 0);
    const std::string loud = Registry();
    ASSERT_NE(loud, mute);
    const std::string said = SetModeWithRoomFor(1, blocks);
    EXPECT_TRUE(said.starts_with("KivTools: ")) << said;
    EXPECT_TRUE(said.ends_with("\nexit 1\n")) << said;
    ASSERT_EQ(m_device.Run("KivTools", {"Nothing"}), 0);
    // Without room for its record the switch changed nothing.
    EXPECT_EQ(Registry(), blocks == 0 ? loud : mute);
    EXPECT_EQ(Mode(), blocks == 0 ? "4" : "1");
  }
}

}  // namespace
}  // namespace kiv::test
