#include "emulator/web/web_screen.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/raw_client.h"
#include "tests/support/running_daemon.h"
#include "tests/support/test_device.h"

namespace emulator::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";
constexpr size_t kUploadLimit = 1 << 20;
// Four times the backlog an event stream may have.
constexpr size_t kBigAnswer = 16 << 20;

using kiv::test::RawClient;

// A server on a free loopback port with two recording routes, over a small
// data folder with a link that leads out of it.
class WebScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }

  void Start(HttpLimits limits) {
    m_screen.reset();
    fs::create_directories(m_folder.path() / "data" / "KivModes");
    std::ofstream(m_folder.path() / "data" / "KivModes" / "KivPhone.txt") << "<DefaultMode : 3>";
    std::ofstream(m_folder.path() / "data" / "KivModes" / "KivPhone.txt.kivtmp123-0") << "<Def";
    std::ofstream(m_folder.path() / "secret.txt") << "outside";
    std::error_code ignored;
    fs::create_symlink(m_folder.path() / "secret.txt", m_folder.path() / "data" / "link.txt",
                       ignored);
    WebScreenOptions options;
    options.address = {"127.0.0.1", 0};
    options.token = kToken;
    options.dataFolder = m_folder.path() / "data";
    options.limits = limits;
    options.routes = {
        {"GET", "/api/thing", [this](const HttpRequest& request) { return Record(request); }},
        {"POST", "/api/act", [this](const HttpRequest& request) { return Record(request); }},
        {"POST", "/api/upload", [this](const HttpRequest& request) { return Record(request); },
         kUploadLimit},
        {"GET", "/api/hold", [this](const HttpRequest&) { return Hold(); }},
        {"GET", "/api/long", [this](const HttpRequest&) { return HoldLong(); }, 0, Lane::Long},
        {"GET", "/api/big",
         [](const HttpRequest&) {
           return JsonReply(200, "\"" + std::string(kBigAnswer, 'x') + "\"");
         }},
    };
    m_screen = std::make_unique<WebScreen>(std::move(options));
    std::string error;
    ASSERT_TRUE(m_screen->Start(error)) << error;
    m_client = std::make_unique<httplib::Client>("127.0.0.1", m_screen->port());
    m_client->set_read_timeout(60, 0);
  }

  HttpResponse Record(const HttpRequest& request) {
    std::lock_guard lock(m_mutex);
    m_heard.push_back(request.method + " " + request.path + " " + request.body);
    return JsonReply(200, json{{"heard", request.body}, {"q", request.Param("q")}}.dump());
  }

  // Keeps its worker until Release.
  HttpResponse Hold() {
    std::unique_lock lock(m_mutex);
    m_holding = true;
    m_released.wait(lock, [this] { return m_release; });
    return JsonReply(200, "{}");
  }
  // Long work that keeps its place in the long lane until Release.
  HttpResponse HoldLong() {
    std::unique_lock lock(m_mutex);
    ++m_longHolding;
    m_released.wait(lock, [this] { return m_release; });
    return JsonReply(200, "{}");
  }
  size_t LongHolding() {
    std::lock_guard lock(m_mutex);
    return m_longHolding;
  }

  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_release = true;
    }
    m_released.notify_all();
  }
  bool Holding() {
    std::lock_guard lock(m_mutex);
    return m_holding;
  }

  size_t Heard() {
    std::lock_guard lock(m_mutex);
    return m_heard.size();
  }

  // The head of an upload of this many bytes, with the token or without.
  std::string UploadHead(size_t length, std::string_view extra = "") {
    return "POST /api/upload HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n" + std::string(extra) + "\r\n";
  }

  std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

  httplib::Headers Authorised(httplib::Headers headers = {}) {
    headers.emplace("X-Kiv-Token", kToken);
    return headers;
  }

  kiv::test::TempFolder m_folder;
  std::mutex m_mutex;
  std::vector<std::string> m_heard;
  std::condition_variable m_released;
  bool m_release = false;
  bool m_holding = false;
  size_t m_longHolding = 0;
  std::unique_ptr<WebScreen> m_screen;
  std::unique_ptr<httplib::Client> m_client;
};

// Given the page's address, we should serve the page with the token woven
// into its own requests, and its scripts and style.
TEST_F(WebScreenTest, ServesThePageWithItsToken) {
  EXPECT_EQ(m_screen->Url(),
            "http://127.0.0.1:" + std::to_string(m_screen->port()) + "/?token=" + kToken);
  httplib::Result page = m_client->Get(std::string("/?token=") + kToken);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find(std::string("/app.js?token=") + kToken), std::string::npos);
  EXPECT_EQ(page->body.find("{{TOKEN}}"), std::string::npos);
  for (const char* asset :
       {"/app.js", "/controls.js", "/screen.js", "/switches.js", "/clock_panel.js",
        "/phone_case.js", "/processes.js", "/panels.js", "/style.css"}) {
    httplib::Result got = m_client->Get(std::string(asset) + "?token=" + kToken);
    ASSERT_TRUE(got) << asset;
    EXPECT_EQ(got->status, 200) << asset;
    EXPECT_FALSE(got->body.empty()) << asset;
  }
  // The icon holds nothing of the device: a browser asks for it without the token.
  httplib::Result icon = m_client->Get("/favicon.ico");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->status, 200);
  EXPECT_EQ(icon->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_TRUE(icon->body.starts_with("<svg"));
}

struct RefusedCase {
  const char* what;
  httplib::Headers headers;
};

// Given requests without the token, from another origin or for another
// host, we should refuse them on every path before any route runs.
TEST_F(WebScreenTest, RefusesForeignRequestsEverywhere) {
  const RefusedCase cases[] = {
      {"no token", {}},
      {"wrong token", {{"X-Kiv-Token", "ffff"}}},
      {"token one short", {{"X-Kiv-Token", std::string(kToken).substr(1)}}},
      {"other origin", {{"X-Kiv-Token", kToken}, {"Origin", "http://evil.example"}}},
      {"origin on another port", {{"X-Kiv-Token", kToken}, {"Origin", "http://127.0.0.1:1"}}},
      {"other host", {{"X-Kiv-Token", kToken}, {"Host", "evil.example"}}},
  };
  for (const RefusedCase& c : cases) {
    for (const char* path : {"/api/thing", "/api/events", "/api/files", "/"}) {
      httplib::Result got = m_client->Get(path, c.headers);
      ASSERT_TRUE(got) << c.what << " " << path;
      EXPECT_EQ(got->status, 403) << c.what << " " << path;
      if (std::string_view(path) == "/") {
        // The page itself: a person reads where the right address is.
        EXPECT_NE(got->body.find("?token="), std::string::npos) << c.what;
        EXPECT_EQ(got->get_header_value("Content-Type"), "text/html; charset=utf-8");
      } else {
        EXPECT_TRUE(json::parse(got->body).contains("error")) << c.what;
      }
    }
    httplib::Result posted = m_client->Post("/api/act", c.headers, "{}", "application/json");
    ASSERT_TRUE(posted) << c.what;
    EXPECT_EQ(posted->status, 403) << c.what;
  }
  EXPECT_EQ(Heard(), 0u);
}

// Given the token in the query (as the event stream must send it) and
// percent-encoded parameters, we should pass them on decoded.
TEST_F(WebScreenTest, RoutesWithTheTokenInTheQuery) {
  httplib::Result got = m_client->Get(std::string("/api/thing?token=") + kToken + "&q=a%20%22b%22");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(json::parse(got->body)["q"], "a \"b\"");
}

// Given bodies over the limit, unknown paths, wrong methods and bodies sent
// in chunks, we should refuse them with a clear status and run no route.
TEST_F(WebScreenTest, RefusesOversizedBodiesUnknownPathsAndWrongMethods) {
  httplib::Result big =
      m_client->Post("/api/act", Authorised(), std::string(kMaxRequestBody + 1, 'x'), "text/plain");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  httplib::Result unknown = m_client->Get("/api/nothing", Authorised());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  httplib::Result method = m_client->Get("/api/act", Authorised());
  ASSERT_TRUE(method);
  EXPECT_EQ(method->status, 405);
  RawClient chunked(m_screen->port());
  ASSERT_TRUE(
      chunked.Send("POST /api/act HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"));
  EXPECT_NE(chunked.ReadUntil("\r\n\r\n").find(" 501 "), std::string::npos);
  RawClient headers(m_screen->port());
  ASSERT_TRUE(headers.Send("GET /api/thing HTTP/1.1\r\nX-Big: " + std::string(20000, 'h')));
  EXPECT_NE(headers.ReadUntil("\r\n\r\n").find(" 431 "), std::string::npos);
  EXPECT_EQ(Heard(), 0u);
}

// Given bodies beyond the usual limit, we should take them whole on a route
// that takes uploads up to its own limit, refuse them elsewhere and above
// that limit, and refuse a foreign request from its head alone, before any
// of its body has come.
TEST_F(WebScreenTest, TakesLargeBodiesOnlyForTheirOwnRouteAndOnlyFromThePage) {
  std::string file(kUploadLimit, 'x');
  file.front() = '<';
  file.back() = '>';
  httplib::Result taken =
      m_client->Post("/api/upload", Authorised(), file, "application/octet-stream");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 200);
  EXPECT_EQ(json::parse(taken->body)["heard"], file);

  httplib::Result above =
      m_client->Post("/api/upload", Authorised(), file + "y", "application/octet-stream");
  ASSERT_TRUE(above);
  EXPECT_EQ(above->status, 413);
  EXPECT_EQ(json::parse(above->body)["error"],
            "the body has 1048577 bytes; at most 1048576 are taken");
  httplib::Result elsewhere =
      m_client->Post("/api/act", Authorised(), file, "application/octet-stream");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 413);

  const std::pair<const char*, std::string> foreign[] = {
      {"no token", ""},
      {"other origin",
       std::string("X-Kiv-Token: ") + kToken + "\r\nOrigin: http://evil.example\r\n"},
  };
  for (const auto& [what, headers] : foreign) {
    RawClient client(m_screen->port());
    ASSERT_TRUE(client.Send(UploadHead(kUploadLimit, headers)));
    std::string answer = client.ReadUntil("}");
    EXPECT_EQ(Status(answer), "HTTP/1.1 403 Forbidden") << what;
  }
  EXPECT_EQ(Heard(), 1u);
}

// Given more large bodies at once than the server holds, we should refuse
// the extra one at once and take the next after the first is done.
TEST_F(WebScreenTest, HoldsFewLargeBodiesAtOnce) {
  HttpLimits limits;
  limits.maxLargeBodies = 1;
  Start(limits);
  const std::string token = std::string("X-Kiv-Token: ") + kToken + "\r\n";
  const size_t length = kUploadLimit / 2;
  RawClient first(m_screen->port());
  ASSERT_TRUE(first.Send(UploadHead(length, token) + std::string(length / 2, 'a')));
  // Once a later request is answered, the first one's head has been read.
  httplib::Result between = m_client->Get("/api/thing", Authorised());
  ASSERT_TRUE(between);

  RawClient second(m_screen->port());
  ASSERT_TRUE(second.Send(UploadHead(length, token)));
  EXPECT_EQ(Status(second.ReadUntil("}")), "HTTP/1.1 503 Service Unavailable");

  ASSERT_TRUE(first.Send(std::string(length - length / 2, 'a')));
  EXPECT_EQ(Status(first.ReadUntil("}")), "HTTP/1.1 200 OK");
  httplib::Result third = m_client->Post("/api/upload", Authorised(), std::string(length, 'c'),
                                         "application/octet-stream");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 200);
  EXPECT_EQ(Heard(), 3u);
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

// Given an open event stream, what the owner publishes should reach it.
TEST_F(WebScreenTest, PublishedEventsReachOpenPages) {
  RawClient page(m_screen->port());
  ASSERT_TRUE(page.Send(std::string("GET /api/events?token=") + kToken +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
                        "\r\n\r\n"));
  std::string hello = page.ReadUntil("event: hello");
  EXPECT_NE(hello.find("text/event-stream"), std::string::npos) << hello;
  ASSERT_TRUE(kiv::test::Eventually([&] { return m_screen->OpenPages() == 1; }));
  m_screen->Publish("screen", "{\"windows\":[]}");
  EXPECT_NE(page.ReadUntil("data: {\"windows\":[]}").find("event: screen\ndata: {\"windows\":[]}"),
            std::string::npos);
}

// Given clients that hold connections open without finishing a request (one
// header byte now and then) and clients that send nothing, beyond the cap
// on connections, a valid request should still be answered, and a client
// that never finishes its request should be cut off.
TEST_F(WebScreenTest, AnswersWhateverSlowAndIdleClientsDo) {
  HttpLimits limits;
  limits.maxConnections = 8;
  limits.requestDeadline = std::chrono::milliseconds(500);
  Start(limits);
  std::vector<std::unique_ptr<RawClient>> slow;
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 12; ++i) {
    slow.push_back(std::make_unique<RawClient>(m_screen->port()));
    slow.back()->Send("GET /api/thing HTTP/1.1\r\nHo");
    idle.push_back(std::make_unique<RawClient>(m_screen->port()));
  }
  std::atomic<bool> done = false;
  std::thread dribble([&] {
    while (!done) {
      for (auto& client : slow) {
        client->Send("x");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  httplib::Client valid("127.0.0.1", m_screen->port());
  valid.set_read_timeout(60, 0);
  httplib::Result got = valid.Get("/api/thing", Authorised());
  done = true;
  dribble.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  RawClient unfinished(m_screen->port());
  ASSERT_TRUE(unfinished.Send("GET /api/thing HTTP/1.1\r\n"));
  EXPECT_TRUE(unfinished.WaitForClose());
}

// Given a client that has begun its request and then, at the cap, a flood
// of connections that send nothing (and one that was refused and stays
// open), the flood should give way and the begun request be answered.
TEST_F(WebScreenTest, KeepsABegunRequestWhileAFloodTakesItsPlaces) {
  HttpLimits limits;
  limits.maxConnections = 4;
  Start(limits);
  RawClient begun(m_screen->port());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(m_screen->port()) + "\r\n";
  ASSERT_TRUE(begun.Send("GET /api/thing?token=" + std::string(kToken) + " HTTP/1.1\r\n"));
  RawClient refused(m_screen->port());
  ASSERT_TRUE(refused.Send("GET /api/thing HTTP/1.1\r\n" + host + "\r\n"));
  EXPECT_EQ(Status(refused.ReadUntil("\r\n")), "HTTP/1.1 403 Forbidden");
  std::vector<std::unique_ptr<RawClient>> flood;
  for (int i = 0; i < 3 * static_cast<int>(limits.maxConnections); ++i) {
    flood.push_back(std::make_unique<RawClient>(m_screen->port()));
  }
  ASSERT_TRUE(begun.Send(host + "\r\n"));
  EXPECT_EQ(Status(begun.ReadUntil("\r\n")), "HTTP/1.1 200 OK");
}

// Given a request line that begins with its blank (no method), the server
// should refuse it and call no route: the fuzzer's first find.
TEST_F(WebScreenTest, RefusesARequestLineWithoutAMethod) {
  RawClient client(m_screen->port());
  ASSERT_TRUE(client.Send(" /api/thing?token=" + std::string(kToken) +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
                          "\r\n\r\n"));
  EXPECT_EQ(Status(client.ReadUntil("\r\n")), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(Heard(), 0u);
}

// Given every worker busy, a request without the token should still be
// refused at once: refusals need no worker, so a flood of them never
// queues before a good request.
TEST_F(WebScreenTest, RefusesRequestsWithoutTheTokenWithoutAWorker) {
  HttpLimits limits;
  limits.workers = 1;
  Start(limits);
  std::thread held([&] {
    httplib::Client client("127.0.0.1", m_screen->port());
    client.set_read_timeout(60, 0);
    client.Get("/api/hold", Authorised());
  });
  ASSERT_TRUE(kiv::test::Eventually([&] { return Holding(); }));
  RawClient stranger(m_screen->port());
  ASSERT_TRUE(stranger.Send("GET /api/thing HTTP/1.1\r\nHost: 127.0.0.1:" +
                            std::to_string(m_screen->port()) + "\r\n\r\n"));
  EXPECT_EQ(Status(stranger.ReadUntil("\r\n")), "HTTP/1.1 403 Forbidden");
  Release();
  held.join();
}

// Given an answer four times as large as an event stream may lag behind,
// the client should get all of it: that cap is the streams' alone.
TEST_F(WebScreenTest, SendsLargeAnswersWhole) {
  httplib::Result got = m_client->Get("/api/big", Authorised());
  ASSERT_TRUE(got) << httplib::to_string(got.error());
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body.size(), kBigAnswer + 2);
}

// Given as many open event streams as the server keeps connections, the
// streams beyond their own cap should be refused and a request answered.
TEST_F(WebScreenTest, AnswersRequestsWhateverEventStreamsStayOpen) {
  std::vector<std::unique_ptr<RawClient>> pages;
  int streaming = 0;
  for (size_t i = 0; i < HttpLimits{}.maxConnections; ++i) {
    pages.push_back(std::make_unique<RawClient>(m_screen->port()));
    pages.back()->Send(std::string("GET /api/events?token=") + kToken +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
                       "\r\n\r\n");
    std::string answer = pages.back()->ReadUntil("\r\n\r\n");
    streaming += Status(answer) == "HTTP/1.1 200 OK" ? 1 : 0;
    if (Status(answer) != "HTTP/1.1 200 OK") {
      EXPECT_EQ(Status(answer), "HTTP/1.1 503 Service Unavailable");
    }
  }
  EXPECT_EQ(streaming, static_cast<int>(HttpLimits{}.maxStreams));
  httplib::Result got = m_client->Get("/api/thing", Authorised());
  ASSERT_TRUE(got) << httplib::to_string(got.error());
  EXPECT_EQ(got->status, 200);
}

// Given a client that half-closes its connection right after its request
// (and one after two pipelined requests), each request should be answered
// before the connection ends.
TEST_F(WebScreenTest, AnswersClientsThatHalfCloseAfterTheirRequest) {
  std::string request = "GET /api/thing?token=" + std::string(kToken) +
                        "&q=one HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
                        "\r\n\r\n";
  for (int requests : {1, 2}) {
    RawClient client(m_screen->port());
    std::string both = request;
    for (int i = 1; i < requests; ++i) {
      both += request;
    }
    ASSERT_TRUE(client.Send(both));
    client.EndSending();
    std::string answer = client.ReadUntil("never sent");
    size_t answers = 0;
    for (size_t at = answer.find("HTTP/1.1 200 OK"); at != std::string::npos;
         at = answer.find("HTTP/1.1 200 OK", at + 1)) {
      ++answers;
    }
    EXPECT_EQ(answers, static_cast<size_t>(requests)) << answer;
    EXPECT_NE(answer.find("\"q\":\"one\""), std::string::npos) << answer;
  }
}

// Given paths with a NUL or another control character (the NUL cut the
// path short where it met the file system, serving another file), in the
// data file's name or in the request's own path, we should refuse them with
// 400 and read no file.
TEST_F(WebScreenTest, RefusesPathsWithControlCharacters) {
  for (const char* path : {"KivModes/KivPhone.txt%00.png", "KivModes/KivPhone.txt%0a",
                           "KivModes%01/KivPhone.txt", "KivModes/KivPhone.txt%7f"}) {
    httplib::Result got = m_client->Get(std::string("/api/file?path=") + path, Authorised());
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(got->status, 400) << path;
    EXPECT_TRUE(json::parse(got->body).contains("error")) << path;
  }
  httplib::Result own = m_client->Get("/api/thing%00.png", Authorised());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 400);
  EXPECT_EQ(json::parse(own->body)["error"], "Bad Request");
  EXPECT_EQ(Heard(), 0u);
}

// Given more long requests than run at once, the quick requests should be
// answered while every long one still runs or waits its turn, and long ones
// beyond those that may wait should be refused with 503 at once; the ones
// taken are all answered in the end.
TEST_F(WebScreenTest, AnswersQuickRequestsWhileLongWorkRuns) {
  HttpLimits limits;
  limits.longWorkers = 2;
  limits.longWaiting = 2;
  Start(limits);
  const std::string request = "GET /api/long?token=" + std::string(kToken) +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_screen->port()) +
                              "\r\n\r\n";
  std::vector<std::unique_ptr<RawClient>> long_;
  for (int i = 0; i < 4; ++i) {
    long_.push_back(std::make_unique<RawClient>(m_screen->port()));
    ASSERT_TRUE(long_.back()->Send(request));
  }
  ASSERT_TRUE(kiv::test::Eventually([&] { return LongHolding() == 2; }));
  for (int i = 0; i < 2 * static_cast<int>(HttpLimits{}.workers); ++i) {
    httplib::Result quick = m_client->Get("/api/thing", Authorised());
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->status, 200);
  }
  // The fifth finds two running and two waiting.
  RawClient fifth(m_screen->port());
  ASSERT_TRUE(fifth.Send(request));
  std::string refused = fifth.ReadUntil("}");
  EXPECT_EQ(Status(refused), "HTTP/1.1 503 Service Unavailable");
  EXPECT_NE(
      refused.find(R"({"error":"busy with other long requests; try again when they are done"})"),
      std::string::npos);
  EXPECT_EQ(LongHolding(), 2u);
  Release();
  for (auto& client : long_) {
    EXPECT_EQ(Status(client->ReadUntil("{}")), "HTTP/1.1 200 OK");
  }
  EXPECT_EQ(LongHolding(), 4u);
}

}  // namespace
}  // namespace emulator::web
