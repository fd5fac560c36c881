// KivTools on a device it cannot use: it must stop before touching a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs KivTools SetMode 1 with KIV_DEVICE set to device (unset when none).
test::CommandResult RunOn(const std::optional<fs::path>& device, const fs::path& scratch) {
  const char* kept = std::getenv("KIV_DEVICE");
  std::optional<std::string> saved = kept ? std::optional<std::string>(kept) : std::nullopt;
  if (device) {
    ::setenv("KIV_DEVICE", device->c_str(), 1);
  } else {
    ::unsetenv("KIV_DEVICE");
  }
  ::setenv("KIV_CMDLINE", "SetMode 1", 1);
  test::CommandResult result =
      test::RunHostCommand({(fs::path(KIV_BIN_DIR) / "KivTools").string()}, scratch);
  ::unsetenv("KIV_CMDLINE");
  if (saved) {
    ::setenv("KIV_DEVICE", saved->c_str(), 1);
  } else {
    ::unsetenv("KIV_DEVICE");
  }
  return result;
}

// Given no device, a wrong folder, or a device whose database is missing,
// damaged or read-only, KivTools should say what is wrong in one line, end
// with a failure, and leave every file as it was.
TEST(KivToolsOnAnUnusableDevice, StopsBeforeTouchingAFile) {
  test::TestDevice device;
  ASSERT_EQ(device.Run("KivTools", {"ReSchedule"}), 0);
  ASSERT_EQ(device.Kivdevice({"poweroff"}).exitCode, 0);
  // Without watchers a start that went on anyway would end, not linger.
  ConfigFile watchers;
  watchers.Open(GlobalConfigPath());
  watchers.SetValue(keys::kWatchCalendar, u"0");
  watchers.SetValue(keys::kWatchPhone, u"0");
  ASSERT_TRUE(watchers.Save());
  const fs::path global = device.HostPath(GlobalConfigPath());
  const std::string before = ReadBytes(global);
  const fs::path db = device.root() / "device.db";
  const fs::path scratch = device.root().parent_path();

  struct Case {
    const char* name;
    std::function<void()> damage;
    std::optional<fs::path> root;
    const char* says;
  };
  // Each case leaves the device as unusable as the one before, or more.
  const Case cases[] = {
      {"unset", [] {}, std::nullopt, "KIV_DEVICE is not set"},
      {"wrong folder", [] {}, scratch, "not a device folder"},
      {"read-only database", [&] { fs::permissions(db, fs::perms::owner_read); }, device.root(),
       "device.db: read-only"},
      {"damaged database",
       [&] {
         fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
         fs::remove(device.root() / "device.db-wal");
         fs::remove(device.root() / "device.db-shm");
         std::ofstream(db, std::ios::trunc) << std::string(4096, 'x');
       },
       device.root(), "file is not a database"},
      {"missing database", [&] { fs::remove(db); }, device.root(), "device.db: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    test::CommandResult result = RunOn(c.root, scratch);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(ReadBytes(global), before);
  }
}

}  // namespace
}  // namespace kiv
