#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/web/http_server.h"
#include "tests/support/raw_client.h"
#include "tests/support/running_daemon.h"

namespace emulator::web {
namespace {

using kiv::test::RawClient;

constexpr size_t kBigAnswer = 8 << 20;

// A server whose page any client may ask for, with a large answer, an event
// stream, and a path the policy refuses from its head.
class WebScreenHostileClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpLimits limits;
    limits.maxStreamBacklog = 64 << 10;
    m_server = std::make_unique<HttpServer>(limits);
    std::string error;
    ASSERT_TRUE(m_server->Listen("127.0.0.1", 0, error)) << error;
    m_server->Start(
        [](const HttpRequest& request) {
          HttpResponse response;
          if (request.path == "/big") {
            response.body = std::string(kBigAnswer, 'x');
          } else if (request.path == "/events") {
            response.contentType = "text/event-stream";
            response.body = "event: hello\ndata: {}\n\n";
            response.eventStream = true;
          } else {
            response.body = "{\"path\":\"" + request.path + "\"}";
          }
          return response;
        },
        [](const HttpRequest& head) {
          return head.path == "/refused" ? BodyAllowance{403, "refused", 0} : BodyAllowance{};
        });
  }

  int port() const { return m_server->port(); }

  static std::string Get(std::string_view path) {
    return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }

  // A good request on a connection of its own is answered whole.
  void ExpectAnswered(const std::string& what) {
    RawClient good(port());
    ASSERT_TRUE(good.Send(Get("/good")));
    std::string answer = good.ReadUntil("{\"path\":\"/good\"}");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << what << ": " << answer;
    EXPECT_TRUE(answer.ends_with("{\"path\":\"/good\"}")) << what << ": " << answer;
  }

  std::unique_ptr<HttpServer> m_server;
};

// Given GET / with a malformed request behind it, reset before the answer
// (once the daemon's end: the refusal of the second freed the connection
// that answering the first still used), the server should go on answering.
TEST_F(WebScreenHostileClientsTest, SurvivesAPipelinedRequestResetBeforeItsAnswer) {
  for (int i = 0; i < 100; ++i) {
    RawClient client(port());
    ASSERT_TRUE(client.Send(Get("/") + "GARBAGE\r\n\r\n"));
    client.Reset();
  }
  ExpectAnswered("pipelined reset");
}

// How a hostile client's connection ends.
enum class End { Reset, Close, HalfClose, StayOpen };

struct HostileCase {
  const char* what;
  std::string send;
  // What the client reads before it ends; empty: nothing.
  std::string readUntil;
  End end;
};

// Given clients that reset or close at every stage of a request and of its
// answer, send garbage behind good requests, or open an event stream and
// never read it, each should end without harm and a good request after it
// be answered.
TEST_F(WebScreenHostileClientsTest, AnswersAfterEveryHostileConnection) {
  const std::string post = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n";
  const HostileCase cases[] = {
      {"reset before a byte", "", "", End::Reset},
      {"reset in the request line", "GET /go", "", End::Reset},
      {"reset in the headers", "GET / HTTP/1.1\r\nHost: 12", "", End::Reset},
      {"reset after the head, before the body", post + "\r\n", "", End::Reset},
      {"reset in the body", post + "\r\n" + std::string(40, 'b'), "", End::Reset},
      {"reset before the answer", Get("/"), "", End::Reset},
      {"reset in the answer's head", Get("/big"), "HTTP/1.1 200", End::Reset},
      {"reset in a large answer", Get("/big"), std::string(4096, 'x'), End::Reset},
      {"close in a large answer", Get("/big"), std::string(4096, 'x'), End::Close},
      {"reset after a refusal, its body still coming",
       "POST /refused HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\nabc",
       "\"refused\"", End::Reset},
      {"garbage behind a good request", Get("/") + "\x01\xff\r\nnonsense\r\n\r\n",
       "{\"error\":\"Bad Request\"}", End::Close},
      {"garbage behind two good requests", Get("/") + Get("/a") + std::string(300, '\0'),
       "{\"error\":\"Bad Request\"}", End::Close},
      {"binary garbage, reset", std::string("\x16\x03\x01\x02\x00\x01\x00", 7), "", End::Reset},
      {"a body sent in chunks behind a good request",
       Get("/") + "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
       "{\"error\":\"Not Implemented\"}", End::Reset},
      {"a head without its end, half-closed", "GET / HTTP/1.1\r\nHost: 127", "", End::HalfClose},
      {"a body cut short, half-closed", post + "\r\nshort", "", End::HalfClose},
      {"a good request and garbage, half-closed", Get("/") + "\r\n\r\n\r\n", "/\"}",
       End::HalfClose},
      {"a stream reader that never reads", Get("/events"), "event: hello", End::StayOpen},
  };
  for (const HostileCase& c : cases) {
    RawClient client(port());
    ASSERT_TRUE(client.connected()) << c.what;
    ASSERT_TRUE(c.send.empty() || client.Send(c.send)) << c.what;
    if (!c.readUntil.empty()) {
      std::string got = client.ReadUntil(c.readUntil);
      EXPECT_NE(got.find(c.readUntil), std::string::npos) << c.what << ": " << got;
    }
    switch (c.end) {
      case End::Reset:
        client.Reset();
        break;
      case End::Close:
        break;  // closed at the end of the case
      case End::HalfClose:
        client.EndSending();
        EXPECT_TRUE(client.WaitForClose()) << c.what;
        break;
      case End::StayOpen:
        // The events pile up unread until the stream lags too far and ends.
        ASSERT_TRUE(kiv::test::Eventually([&] { return m_server->StreamCount() == 1; }));
        ASSERT_TRUE(kiv::test::Eventually([&] {
          m_server->Broadcast("screen", std::string(256 << 10, 's'));
          return m_server->StreamCount() == 0;
        })) << c.what;
        break;
    }
    ExpectAnswered(c.what);
  }
}

}  // namespace
}  // namespace emulator::web
