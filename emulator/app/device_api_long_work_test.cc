// Long work of the page (an explanation of many days) beside its quick
// requests, through the web screen's server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "emulator/app/device_api.h"
#include "emulator/web/web_screen.h"
#include "tests/support/raw_client.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// A device whose explanations come from a stand-in for kivdevice that
// answers only once the test lets it: they run as long as the test wants.
class DeviceApiLongWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path program = m_programs.path() / "kivdevice";
    std::ofstream(program) << "#!/bin/sh\n"
                              "dir=$(dirname \"$0\")\n"
                              "touch \"$dir/started.$$\"\n"
                              "while [ ! -e \"$dir/release\" ]; do sleep 0.01; done\n"
                              "echo '{\"mode\": \"stand-in\"}'\n";
    fs::permissions(program, fs::perms::owner_all);
    web::WebScreenOptions options;
    options.address = {"127.0.0.1", 0};
    options.token = kToken;
    options.dataFolder = m_device.root() / "fs";
    options.routes = DeviceApiRoutes({m_device.root(), m_programs.path()});
    m_screen = std::make_unique<web::WebScreen>(std::move(options));
    std::string error;
    ASSERT_TRUE(m_screen->Start(error)) << error;
  }

  void Release() { std::ofstream(m_programs.path() / "release") << ""; }

  bool Started() {
    for (const fs::directory_entry& entry : fs::directory_iterator(m_programs.path())) {
      if (entry.path().filename().string().starts_with("started.")) {
        return true;
      }
    }
    return false;
  }

  kiv::test::TestDevice m_device;
  kiv::test::TempFolder m_programs;
  std::unique_ptr<web::WebScreen> m_screen;
};

// Given four explanations of a year with its timeline at once (they held
// every worker, and the device's states waited 10 s), the states should be
// answered while all four still run or wait their turn, and each be
// answered in the end.
TEST_F(DeviceApiLongWorkTest, AnswersStatesWhileLongExplanationsRun) {
  const std::string why = std::string("GET /api/why?days=366&timeline=1&token=") + kToken +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
                          "\r\n\r\n";
  std::vector<std::unique_ptr<kiv::test::RawClient>> whys;
  for (int i = 0; i < 4; ++i) {
    whys.push_back(std::make_unique<kiv::test::RawClient>(m_screen->port()));
    ASSERT_TRUE(whys.back()->Send(why));
  }
  ASSERT_TRUE(kiv::test::Eventually([&] { return Started(); }));
  httplib::Client client("127.0.0.1", m_screen->port());
  client.set_read_timeout(60, 0);
  httplib::Result states = client.Get("/api/states", {{"X-Kiv-Token", kToken}});
  ASSERT_TRUE(states);
  EXPECT_EQ(states->status, 200);
  for (auto& waiting : whys) {
    EXPECT_FALSE(waiting->HasData());
  }
  Release();
  for (auto& waiting : whys) {
    std::string answer = waiting->ReadUntil("stand-in");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << answer;
  }
}

}  // namespace
}  // namespace emulator
