#include "emulator/app/device_api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/toolkit/ui_store.h"
#include "platform/shell_ui.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace fs = std::filesystem;
namespace em = platform::emulated;
using nlohmann::json;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

class DeviceApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const web::ApiRoute& route : DeviceApiRoutes({m_device.root(), KIV_BIN_DIR})) {
      m_routes[route.method + " " + route.path] = route.handler;
    }
  }

  web::HttpResponse Call(const std::string& route, std::string body = {},
                         std::map<std::string, std::string> query = {}) {
    web::HttpRequest request;
    request.method = route.substr(0, route.find(' '));
    request.path = route.substr(route.find(' ') + 1);
    request.body = std::move(body);
    request.query = std::move(query);
    return m_routes.at(route)(request);
  }

  void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  kiv::test::TestDevice m_device;
  std::map<std::string, web::HttpHandler> m_routes;
};

// Given picture ids from the page, we should serve pictures inside the
// device's file system and stored resource pictures, and nothing that climbs
// out, goes through a link or is no picture.
TEST_F(DeviceApiTest, ServesPicturesFromInsideTheDeviceOnly) {
  fs::path fsRoot = m_device.root() / "fs";
  Write(fsRoot / "Icons" / "1.png", kPng);
  Write(fsRoot / "Icons" / "text.png", "not a picture");
  Write(m_device.root() / "outside.png", kPng);
  Write(m_device.root().parent_path() / "far.png", kPng);
  fs::create_symlink(m_device.root() / "outside.png", fsRoot / "Icons" / "link.png");
  fs::create_directory_symlink(m_device.root(), fsRoot / "Up");
  platform::emulated::StoreImageBytes(u"res:119", std::vector<uint8_t>(kPng.begin(), kPng.end()));

  std::optional<Picture> file = ReadPicture(m_device.root(), "file:\\Icons\\1.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->type, "image/png");
  EXPECT_EQ(file->bytes, kPng);
  ASSERT_TRUE(ReadPicture(m_device.root(), "file:\\icons\\1.PNG")) << "any case, as the device";
  std::optional<Picture> resource = ReadPicture(m_device.root(), "res:119");
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->bytes, kPng);

  for (const char* id :
       {"file:\\..\\outside.png", "file:\\Icons\\..\\..\\outside.png", "file:..\\outside.png",
        "file:\\/etc/passwd", "file:/etc/passwd", "file:\\..\\..\\far.png",
        "file:\\Icons\\link.png", "file:\\Up\\outside.png", "file:\\Icons\\text.png",
        "file:\\Icons", "file:", "res:131", "res:../119", "res:", "http://x/1.png", ""}) {
    EXPECT_FALSE(ReadPicture(m_device.root(), id)) << id;
  }
  // A mode's built-in picture, before any program has drawn it.
  std::optional<Picture> builtIn = ReadPicture(m_device.root(), "res:120");
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(builtIn->type, "image/png");
  web::HttpResponse served = Call("GET /api/image", "", {{"id", "file:\\..\\outside.png"}});
  EXPECT_EQ(served.status, 404);
  served = Call("GET /api/image", "", {{"id", "res:119"}});
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.contentType, "image/png");
}

// Given malformed or out-of-range input from the page, we should refuse it
// with a clear error and inject nothing.
TEST_F(DeviceApiTest, RefusesMalformedInput) {
  const std::vector<std::string> bad = {
      "not json",
      "[]",
      R"({"kind": 3})",
      R"({"kind": "fly"})",
      R"({"kind": "tap", "x": 10})",
      R"({"kind": "tap", "x": -1, "y": 10})",
      R"({"kind": "tap", "x": 10, "y": 99999})",
      R"({"kind": "tap", "x": "10", "y": 10})",
      R"({"kind": "scroll", "x": 10, "y": 10})",
      R"({"kind": "scroll", "x": 10, "y": 10, "rows": 5000})",
      R"({"kind": "key", "key": "launch"})",
      R"({"kind": "key"})",
      R"({"kind": "text", "text": 5})",
      R"({"kind": "sip"})",
      R"({"kind": "sip", "raised": "no"})",
      json{{"kind", "text"}, {"text", std::string(5000, 'a')}}.dump(),
      R"({"kind": "tap", "x": 10, "y": 10, "control": "yes"})",
      R"({"kind": "tap", "x": 10, "y": 10, "double": 1})",
      R"({"kind": "key", "key": "up", "shift": "x"})",
      R"({"kind": "scroll", "x": 10, "y": 10, "rows": -9223372036854775808})",
      R"({"kind": "scroll", "x": 10, "y": 10, "rows": 18446744073709551615})",
      R"({"kind": "scroll", "x": 10, "y": 10, "rows": 1.5})",
      R"({"kind": "tap", "x": 18446744073709551615, "y": 10})",
  };
  for (const std::string& body : bad) {
    web::HttpResponse response = Call("POST /api/input", body);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_TRUE(json::parse(response.body).contains("error")) << body;
  }
  // Valid input with no window to take it is no error: nothing is there.
  web::HttpResponse tap = Call("POST /api/input", R"({"kind": "tap", "x": 10, "y": 10})");
  EXPECT_EQ(tap.status, 200);
  EXPECT_EQ(json::parse(tap.body)["delivered"], false);
}

// A tap whose extra member nests arrays so that the whole body is this deep.
std::string TapNested(int depth, std::string_view inside = "") {
  return R"({"kind": "tap", "x": 10, "y": 10, "extra": )" + std::string(depth - 1, '[') +
         std::string(inside) + std::string(depth - 1, ']') + "}";
}

// {"a": {"a": ... 1}}, this many objects deep.
std::string NestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) {
    text += R"({"a": )";
  }
  return text + "1" + std::string(depth, '}');
}

// Given bodies nested deeper than 64 levels (10 000 overflowed the stack
// where the body was copied), we should refuse them before any copy, and
// take one 64 levels deep or one whose brackets lie inside a string.
TEST_F(DeviceApiTest, RefusesBodiesNestedTooDeep) {
  const std::pair<std::string, std::string> deep[] = {
      {"POST /api/input", TapNested(65)},
      {"POST /api/input", TapNested(10'000)},
      {"POST /api/command", R"({"args": ["reg"], "x": )" + NestedObjects(10'000) + "}"},
  };
  for (const auto& [route, body] : deep) {
    web::HttpResponse response = Call(route, body);
    EXPECT_EQ(response.status, 400) << route << " " << body.size();
    EXPECT_TRUE(json::parse(response.body).contains("error")) << route;
  }
  EXPECT_EQ(Call("POST /api/input", TapNested(64)).status, 200);
  // An escaped quote does not end the string: its brackets do not count.
  std::string quoted = R"("\")" + std::string(100, '[') + R"(")";
  EXPECT_EQ(Call("POST /api/input", TapNested(3, quoted)).status, 200);
}

// Given a raised input panel, the panel's own key on the page should lower
// it as the shell does, journaled, and the screen should say so.
TEST_F(DeviceApiTest, ThePanelKeyLowersTheInputPanel) {
  ASSERT_TRUE(platform::SipShowIM(platform::SIPF_ON));
  EXPECT_EQ(json::parse(Call("GET /api/screen").body)["sip"], true);
  web::HttpResponse lowered = Call("POST /api/input", R"({"kind": "sip", "raised": false})");
  EXPECT_EQ(lowered.status, 200);
  EXPECT_EQ(json::parse(Call("GET /api/screen").body)["sip"], false);
  EXPECT_NE(em::ReadJournal(0).back().line.find("SipShowIM SIPF_OFF"), std::string::npos);
}

// Given the case's keys from the page, the device should answer them as
// its own keys do.
TEST_F(DeviceApiTest, TheCasesKeysReachTheDevice) {
  web::HttpResponse up = Call("POST /api/input", R"({"kind": "key", "key": "volup"})");
  ASSERT_EQ(up.status, 200);
  EXPECT_EQ(json::parse(up.body)["delivered"], true);
  json volume = json::parse(
      Call("POST /api/command", R"({"args": ["reg", "get", "HKCU", "\\ControlPanel\\Volume",
                                             "Volume"]})")
          .body);
  EXPECT_EQ(volume["out"], "REG_DWORD 0xCCCCCCCC\n");
  EXPECT_EQ(Call("POST /api/input", R"({"kind": "key", "key": "volume"})").status, 400);
}

// Given the clock moved to the next mode change from the page, the preview
// that finds it should run apart and say what it found.
TEST_F(DeviceApiTest, MovesTheClockToTheNextChangeApart) {
  ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 07:00:00"}).exitCode, 0);
  web::HttpResponse next = Call("POST /api/clock/next", "", {{"days", "1"}});
  ASSERT_EQ(next.status, 200);
  json answer = json::parse(next.body);
  EXPECT_EQ(answer["exitCode"], 1);  // a fresh device has no rule that switches
  EXPECT_NE(answer["err"].get<std::string>().find("no mode change within 1 day"), std::string::npos)
      << answer.dump();
  EXPECT_EQ(Call("POST /api/clock/next", "", {{"days", "0"}}).status, 400);
}

// Given commands from the page, we should run the offered ones in this
// process with their output, error line and exit code, and refuse the rest.
TEST_F(DeviceApiTest, RunsOfferedCommandsInProcess) {
  web::HttpResponse set = Call(
      "POST /api/command", R"({"args": ["reg", "set", "HKCU", "\\T", "N", "REG_SZ", "a \"b\""]})");
  ASSERT_EQ(set.status, 200);
  EXPECT_EQ(json::parse(set.body)["exitCode"], 0);
  json got = json::parse(
      Call("POST /api/command", R"({"args": ["reg", "get", "HKCU", "\\T", "N"]})").body);
  EXPECT_EQ(got["out"], "REG_SZ a \"b\"\n");
  json missing =
      json::parse(Call("POST /api/command", R"({"args": ["reg", "get", "HKCU", "\\None"]})").body);
  EXPECT_EQ(missing["exitCode"], 1);
  EXPECT_NE(missing["err"].get<std::string>().find("no such key"), std::string::npos);

  for (const char* body : {R"({"args": ["init", "--force"]})", R"({"args": ["start"]})",
                           R"({"args": ["preview"]})", R"({"args": ["clock", "next"]})"}) {
    EXPECT_EQ(Call("POST /api/command", body).status, 403) << body;
  }
  for (const char* body :
       {R"({"args": []})", R"({"args": "reg"})", R"({"args": [1]})", "{", R"({})"}) {
    EXPECT_EQ(Call("POST /api/command", body).status, 400) << body;
  }
}

// Given the journal's filters, we should answer only matching entries and
// the newest sequence number, so that a page can follow from there.
TEST_F(DeviceApiTest, FiltersTheJournal) {
  m_device.Kivdevice({"reg", "set", "HKCU", "\\T", "A", "REG_DWORD", "1"});
  m_device.Kivdevice({"radio", "incoming", "0612"});
  json all = json::parse(Call("GET /api/journal").body);
  ASSERT_FALSE(all["entries"].empty());
  int64_t last = all["last"];
  json calls = json::parse(Call("GET /api/journal", "", {{"call", "regsetvalue"}}).body);
  ASSERT_FALSE(calls["entries"].empty());
  for (const json& entry : calls["entries"]) {
    EXPECT_TRUE(entry["line"].get<std::string>().starts_with("RegSetValue")) << entry;
  }
  EXPECT_EQ(calls["last"], last) << "filtered entries still move the reader on";
  json none = json::parse(Call("GET /api/journal", "", {{"process", "nobody.exe"}}).body);
  EXPECT_TRUE(none["entries"].empty());
  json after = json::parse(Call("GET /api/journal", "", {{"since", std::to_string(last)}}).body);
  EXPECT_TRUE(after["entries"].empty());
}

// Given numbers of the query that are no numbers, lie out of range or do
// not fit, every route should refuse them with a 400 and its reason, never
// read them as something else (a since of 10^18 was once the whole journal).
TEST_F(DeviceApiTest, RefusesMalformedQueryNumbers) {
  struct Case {
    const char* route;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"GET /api/journal", "since", "-"},
      {"GET /api/journal", "since", "--5"},
      {"GET /api/journal", "since", "-1"},
      {"GET /api/journal", "since", "5x"},
      {"GET /api/journal", "since", "9223372036854775808"},
      {"GET /api/journal", "limit", "0"},
      {"GET /api/journal", "limit", "100001"},
      {"GET /api/journal", "before", "--5"},
      {"GET /api/occurrences", "days", "-"},
      {"GET /api/occurrences", "days", "--5"},
      {"GET /api/occurrences", "days", "367"},
      {"GET /api/occurrences", "offset", "-1"},
      {"GET /api/calendar", "after", "x"},
      {"GET /api/calendar", "limit", "99999"},
      {"GET /api/preview", "days", "-"},
      {"GET /api/preview", "days", "--5"},
      {"GET /api/switches", "last", "0"},
      {"GET /api/switches", "last", "x"},
  };
  for (const Case& c : cases) {
    web::HttpResponse response = Call(c.route, "", {{c.name, c.value}});
    EXPECT_EQ(response.status, 400) << c.route << " " << c.name << "=" << c.value;
    EXPECT_TRUE(json::parse(response.body).contains("error")) << c.route;
  }
  for (const char* id : {"res:-", "res:--5", "res:99999999999999999999"}) {
    EXPECT_EQ(Call("GET /api/image", "", {{"id", id}}).status, 404) << id;
  }
  json journal = json::parse(Call("GET /api/journal", "", {{"since", "1000000000000000000"}}).body);
  EXPECT_TRUE(journal["entries"].empty()) << "a since beyond the journal is no since of 0";
}

// Given a switch by hand, the page should get its report as the command
// prints it with --json.
TEST_F(DeviceApiTest, ServesTheSwitchReport) {
  ASSERT_EQ(m_device.Kivdevice({"exec", "KivTools", "SetMode", "4"}).exitCode, 0);
  web::HttpResponse response = Call("GET /api/switches", "", {{"last", "1"}});
  ASSERT_EQ(response.status, 200);
  json report = json::parse(response.body);
  ASSERT_EQ(report["switches"].size(), 1u);
  const json& entry = report["switches"][0];
  EXPECT_EQ(entry["title"], "Normal -> Loud");
  EXPECT_EQ(entry["cause"], "by hand");
  EXPECT_EQ(entry["changed"][0]["name"], "System Volume");
  EXPECT_EQ(entry["changed"][0]["beforeWords"], "60%");
  EXPECT_EQ(entry["changed"][0]["afterWords"], "100%");
  EXPECT_EQ(json::parse(m_device.Kivdevice({"switches", "--last", "1", "--json"}).out), report);
}

// Given the background window running, the page should list it under its
// process, beside the phone's simulated programs.
TEST_F(DeviceApiTest, ListsProcessesWithTheirWindows) {
  ASSERT_EQ(m_device.Kivdevice({"exec", "KivTools", "Boot"}).exitCode, 0);
  web::HttpResponse response = Call("GET /api/processes");
  ASSERT_EQ(response.status, 200);
  json listing = json::parse(response.body);
  std::map<std::string, json> byProgram;
  for (const json& process : listing["processes"]) {
    byProgram[process["program"]] = process;
  }
  const json& tools = byProgram["\\Program Files\\Kivanta\\KivTools.exe"];
  EXPECT_EQ(tools["commandLine"], "Boot");
  EXPECT_EQ(tools["state"], "idle");
  ASSERT_EQ(tools["windows"].size(), 1u) << listing.dump();
  EXPECT_EQ(tools["windows"][0]["title"], "KivWnd");
  EXPECT_EQ(tools["windows"][0]["visible"], false);
  EXPECT_EQ(byProgram["\\Windows\\cprog.exe"]["state"], "simulated");
  ASSERT_EQ(listing["windows"].size(), 1u);
  EXPECT_EQ(listing["windows"][0]["program"], tools["program"]);
  m_device.Kivdevice({"poweroff"});
}

// Given more journal entries and appointments than a page holds, each
// answer should hold a page and say where the next one starts, and the
// pages together should hold everything once.
TEST_F(DeviceApiTest, PagesLargeLists) {
  for (int i = 0; i < 7; ++i) {
    m_device.Kivdevice({"calendar", "add", "--start", "2026-12-16 10:00", "--end",
                        "2026-12-16 11:00", "--subject", "A" + std::to_string(i)});
  }
  std::vector<std::string> subjects;
  json after = 0;
  while (!after.is_null()) {
    json page =
        json::parse(Call("GET /api/calendar", "", {{"after", after.dump()}, {"limit", "3"}}).body);
    ASSERT_LE(page["appointments"].size(), 3u);
    for (const json& a : page["appointments"]) {
      subjects.push_back(a["subject"]);
    }
    after = page["next"];
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4", "A5", "A6"}));

  for (int i = 0; i < 5; ++i) {
    m_device.Kivdevice({"reg", "set", "HKCU", "\\T", "A", "REG_DWORD", std::to_string(i)});
  }
  json newest = json::parse(Call("GET /api/journal", "", {{"limit", "2"}}).body);
  ASSERT_EQ(newest["entries"].size(), 2u);
  EXPECT_TRUE(newest["older"]);
  json older = json::parse(
      Call("GET /api/journal", "", {{"before", newest["first"].dump()}, {"limit", "2"}}).body);
  ASSERT_EQ(older["entries"].size(), 2u);
  EXPECT_EQ(older["entries"][1]["seq"].get<int64_t>() + 1, newest["first"].get<int64_t>());
}

}  // namespace
}  // namespace emulator
