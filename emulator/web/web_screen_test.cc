#include "emulator/web/web_screen.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "emulator/web/data_files_view.h"
#include "tests/support/test_device.h"

namespace emulator::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

// A server on a free loopback port whose commands are recorded, over a
// small data folder with a link that leads out of it.
class WebScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_folder.path() / "data" / "KivModes");
    std::ofstream(m_folder.path() / "data" / "KivModes" / "KivPhone.txt") << "<DefaultMode : 3>";
    std::ofstream(m_folder.path() / "secret.txt") << "outside";
    fs::create_symlink(m_folder.path() / "secret.txt", m_folder.path() / "data" / "link.txt");
    WebScreenOptions options;
    options.address = {"127.0.0.1", 0};
    options.token = kToken;
    options.dataFolder = m_folder.path() / "data";
    options.commands = {"journal", "radio"};
    options.runCommand = [this](const std::vector<std::string>& args) {
      std::lock_guard lock(m_mutex);
      m_ran.push_back(args);
      return CommandOutput{args.size() == 1 ? 0 : 1, "out of " + args[0], ""};
    };
    m_screen = std::make_unique<WebScreen>(std::move(options));
    std::string error;
    ASSERT_TRUE(m_screen->Start(error)) << error;
    m_client = std::make_unique<httplib::Client>("127.0.0.1", m_screen->port());
  }

  httplib::Headers Authorised(httplib::Headers headers = {}) {
    headers.emplace("X-Kiv-Token", kToken);
    return headers;
  }

  httplib::Result PostCommand(const std::string& body) {
    return m_client->Post("/api/command", Authorised(), body, "application/json");
  }

  kiv::test::TempFolder m_folder;
  std::mutex m_mutex;
  std::vector<std::vector<std::string>> m_ran;
  std::unique_ptr<WebScreen> m_screen;
  std::unique_ptr<httplib::Client> m_client;
};

// Given the page's address, we should serve the page with the token woven
// into its own requests, and its script and style.
TEST_F(WebScreenTest, ServesThePageWithItsToken) {
  EXPECT_EQ(m_screen->Url(),
            "http://127.0.0.1:" + std::to_string(m_screen->port()) + "/?token=" + kToken);
  httplib::Result page = m_client->Get(std::string("/?token=") + kToken);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find(std::string("/app.js?token=") + kToken), std::string::npos);
  EXPECT_EQ(page->body.find("{{TOKEN}}"), std::string::npos);
  for (const char* asset : {"/app.js", "/style.css"}) {
    httplib::Result got = m_client->Get(std::string(asset) + "?token=" + kToken);
    ASSERT_TRUE(got) << asset;
    EXPECT_EQ(got->status, 200) << asset;
    EXPECT_FALSE(got->body.empty()) << asset;
  }
}

struct RefusedCase {
  const char* what;
  httplib::Headers headers;
  int status;
};

// Given requests without the token, from another origin or for another
// host, we should refuse them before any command runs.
TEST_F(WebScreenTest, RefusesForeignRequests) {
  const RefusedCase cases[] = {
      {"no token", {}, 403},
      {"wrong token", {{"X-Kiv-Token", "ffff"}}, 403},
      {"other origin", {{"X-Kiv-Token", kToken}, {"Origin", "http://evil.example"}}, 403},
      {"other host", {{"X-Kiv-Token", kToken}, {"Host", "evil.example"}}, 403},
  };
  for (const RefusedCase& c : cases) {
    httplib::Result got =
        m_client->Post("/api/command", c.headers, R"({"args":["journal"]})", "application/json");
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(got->status, c.status) << c.what;
    EXPECT_TRUE(json::parse(got->body).contains("error")) << c.what;
  }
  EXPECT_TRUE(m_ran.empty());
}

// Given commands, we should run only the offered ones with their words and
// answer their output; malformed bodies get a clear error.
TEST_F(WebScreenTest, RunsOfferedCommands) {
  httplib::Result ran = PostCommand(R"({"args":["radio","incoming","0612"]})");
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->status, 200);
  json reply = json::parse(ran->body);
  EXPECT_EQ(reply["exitCode"], 1);
  EXPECT_EQ(reply["out"], "out of radio");
  ASSERT_EQ(m_ran.size(), 1u);
  EXPECT_EQ(m_ran[0], (std::vector<std::string>{"radio", "incoming", "0612"}));

  const std::pair<const char*, int> bad[] = {
      {R"({"args":["init","--force"]})", 403},
      {R"({"args":[]})", 400},
      {R"({"args":"journal"})", 400},
      {R"({"args":[1]})", 400},
      {"not json", 400},
      {R"([])", 400},
  };
  for (const auto& [body, status] : bad) {
    httplib::Result got = PostCommand(body);
    ASSERT_TRUE(got) << body;
    EXPECT_EQ(got->status, status) << body;
  }
  EXPECT_EQ(m_ran.size(), 1u);
}

// Given a body over the limit or an unknown path, we should refuse it.
TEST_F(WebScreenTest, RefusesOversizedBodiesAndUnknownPaths) {
  httplib::Result big =
      PostCommand(R"({"args":["journal",")" + std::string(kMaxRequestBody, 'x') + "\"]}");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  httplib::Result unknown = m_client->Get("/api/nothing", Authorised());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_TRUE(m_ran.empty());
}

// Given the data files, we should list and show those inside the folder and
// nothing through a link or a path that climbs out.
TEST_F(WebScreenTest, ShowsOnlyTheDataFiles) {
  httplib::Result list = m_client->Get("/api/files", Authorised());
  ASSERT_TRUE(list);
  EXPECT_EQ(json::parse(list->body)["files"], json::array({"KivModes/KivPhone.txt"}));
  httplib::Result file = m_client->Get("/api/file?path=KivModes/KivPhone.txt", Authorised());
  ASSERT_TRUE(file);
  EXPECT_EQ(json::parse(file->body)["text"], "<DefaultMode : 3>");
  for (const char* path :
       {"link.txt", "../secret.txt", "KivModes/../../secret.txt", "/etc/passwd", "", "KivModes"}) {
    httplib::Result got = m_client->Get("/api/file", httplib::Params{{"path", path}}, Authorised());
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(got->status, 404) << path;
  }
}

}  // namespace
}  // namespace emulator::web
