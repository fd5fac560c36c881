#include "platform/emulated/storage/device_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::emulated {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : m_name(name) {
    if (const char* value = std::getenv(name)) {
      m_old = value;
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }
  void Set(const char* value) const {
    if (value == nullptr) {
      ::unsetenv(m_name);
    } else {
      ::setenv(m_name, value, 1);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// The values are kept between calls: each answer must still follow the
// environment as it is at that call.
TEST(DeviceRootTest, FollowsTheEnvironmentEachTimeItChanges) {
  SetDeviceRoot(std::nullopt);
  ScopedEnv device("KIV_DEVICE");
  const struct {
    const char* env;
    std::optional<std::filesystem::path> root;
  } cases[] = {
      {"/tmp/first", "/tmp/first"}, {"/tmp/first", "/tmp/first"}, {"/tmp/second", "/tmp/second"},
      {"", std::nullopt},           {nullptr, std::nullopt},      {"/tmp/first", "/tmp/first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env == nullptr ? "(unset)" : c.env);
    device.Set(c.env);
    EXPECT_EQ(DeviceRoot(), c.root);
    EXPECT_EQ(IsDeviceRoot("/tmp/first"), c.root == std::filesystem::path("/tmp/first"));
  }
  SetDeviceRoot("/tmp/chosen");
  EXPECT_EQ(DeviceRoot(), std::filesystem::path("/tmp/chosen"));
  EXPECT_TRUE(IsDeviceRoot("/tmp/chosen"));
  EXPECT_FALSE(IsDeviceRoot("/tmp/first"));
  SetDeviceRoot(std::nullopt);
}

}  // namespace
}  // namespace platform::emulated
