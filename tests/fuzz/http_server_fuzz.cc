// Input: what a few clients of the web server do, one record after another:
// connect, send bytes, read a little, reset, half-close. The whole server
// (its connections, their deadlines and answers, event streams, refusals
// from the head, large bodies, the long lane) runs them over loopback; after
// each input every client goes and a good request must still be answered.
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/web/http_server.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/raw_client.h"

namespace {

using emulator::web::BodyAllowance;
using emulator::web::HttpLimits;
using emulator::web::HttpRequest;
using emulator::web::HttpResponse;
using emulator::web::HttpServer;
using emulator::web::Lane;
using kiv::test::RawClient;

constexpr size_t kClients = 4;
// Connections an input may open, so that one input stays quick.
constexpr int kMaxConnects = 32;

HttpResponse Answer(const HttpRequest& request) {
  HttpResponse response;
  if (request.path == "/events") {
    response.contentType = "text/event-stream";
    response.body = "event: hello\ndata: {}\n\n";
    response.eventStream = true;
  } else if (request.path == "/big") {
    response.body = std::string(1 << 20, 'x');
  } else {
    response.body = "{\"heard\":" + std::to_string(request.body.size()) + "}";
  }
  return response;
}

BodyAllowance Allow(const HttpRequest& head) {
  if (head.path == "/refused") {
    return {403, "refused", 0};
  }
  return {0, "", head.path == "/upload" ? size_t{1} << 20 : 0,
          head.path == "/long" ? Lane::Long : Lane::Quick};
}

HttpServer& Server() {
  static HttpServer* server = [] {
    HttpLimits limits;
    limits.maxConnections = 6;
    limits.maxBodyBytes = 1024;
    limits.maxStreams = 2;
    limits.maxStreamBacklog = 64 << 10;
    limits.longWorkers = 1;
    limits.longWaiting = 1;
    auto* created = new HttpServer(limits);
    std::string error;
    fuzz::Check(created->Listen("127.0.0.1", 0, error));
    created->Start(Answer, Allow);
    return created;
  }();
  return *server;
}

// Reads what came within a moment, so that the server's answers flow.
void ReadAWhile(int fd, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  char buffer[65536];
  while (::poll(&ready, 1, milliseconds) > 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    milliseconds = 0;
  }
}

// The clients' connections may still hold every place of the cap for a
// moment, until the server has seen them go: a good client closed before
// any answer tries again.
void ExpectServing() {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    RawClient good(Server().port());
    good.Send("GET /good HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string answer = good.ReadUntil("{\"heard\":0}");
    if (answer.empty()) {
      ::poll(nullptr, 0, 1);
      continue;
    }
    fuzz::Check(answer.starts_with("HTTP/1.1 200 OK"));
    return;
  }
  fuzz::Check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<RawClient> clients[kClients];
  size_t at = 0;
  int connects = 0;
  while (at < size) {
    uint8_t op = data[at++];
    std::unique_ptr<RawClient>& client = clients[(op >> 4) % kClients];
    if (!client && ++connects > kMaxConnects) {
      break;
    }
    if (!client) {
      client = std::make_unique<RawClient>(Server().port());
    }
    switch (op & 7) {
      case 0:
      case 1:
      case 2: {  // send the next bytes, up to the length byte
        size_t length = at < size ? data[at++] * (op & 3 ? 1 : 64) : 0;
        length = std::min(length, size - at);
        client->Send(std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
        break;
      }
      case 3:
        client->Send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        break;
      case 4:
        ReadAWhile(client->fd(), 5);
        break;
      case 5:
        client->Reset();
        client.reset();
        break;
      case 6:
        client->EndSending();
        break;
      case 7:
        Server().Broadcast("screen", std::string(op, 's'));
        break;
    }
  }
  for (auto& client : clients) {
    if (client) {
      client->Reset();
    }
  }
  ExpectServing();
  return 0;
}
