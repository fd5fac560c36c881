#include "emulator/app/kivdevice_runner.h"

#include <gtest/gtest.h>

#include "tests/support/test_device.h"

namespace emulator {
namespace {

// Given a device, we should run kivdevice on it and hand back its exit
// code, its output and its error line.
TEST(KivdeviceRunnerTest, RunsCommandsOnTheDevice) {
  kiv::test::TestDevice device;
  CommandRunner run = KivdeviceRunner(kiv::test::KivdevicePath(), device.root());
  CommandOutput set = run({"reg", "set", "HKCU", "\\Test", "Name", "REG_SZ", "a value; $(true)"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  CommandOutput got = run({"reg", "get", "HKCU", "\\Test", "Name"});
  EXPECT_EQ(got.exitCode, 0);
  EXPECT_EQ(got.out, "REG_SZ a value; $(true)\n");
  CommandOutput missing = run({"reg", "get", "HKCU", "\\Nothing"});
  EXPECT_EQ(missing.exitCode, 1);
  CommandOutput unknown = run({"fly"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("unknown command 'fly'"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace emulator
