#include <gtest/gtest.h>

#include "platform/emulated/storage/device_db.h"
#include "tests/support/test_device.h"

namespace emulator::cli {
namespace {

// Given device states with a password digest, states should list the screen
// and every state, and never the digest itself.
TEST(KivdeviceStatesTest, ListsStatesAndHidesThePasswordDigest) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(platform::emulated::WriteMeta("state.password.digest", "5e884898da28"));
  ASSERT_TRUE(platform::emulated::WriteMeta("state.bluetooth.mode", "1"));
  kiv::test::CommandResult result = device.Kivdevice({"states"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("screen_width 240\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("bluetooth.mode 1\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("password.digest ***\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("5e884898da28"), std::string::npos);
}

}  // namespace
}  // namespace emulator::cli
