// A small HTTP/1.1 server for the web screen, on Boost.Beast over Asio. One
// thread reads and writes every connection asynchronously, so that a client
// that sends slowly, or sends nothing, holds no worker and delays nobody;
// complete requests go to a few worker threads, long work to a lane of its
// own. Event streams (Server-Sent Events) stay with the reading thread and
// cost nothing while nothing is sent.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace emulator::web {

struct HttpRequest {
  std::string method;
  std::string path;                            // decoded, without the query
  std::map<std::string, std::string> query;    // decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string Header(std::string_view lowerName) const;
  std::string Param(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The connection becomes an event stream: the body is sent first, then
  // every broadcast event, until the client goes.
  bool eventStream = false;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// Where a request's work runs: long work (a process of its own, an import)
// never holds a worker that quick requests need.
enum class Lane { Quick, Long };

// Whether a request is taken at all and what it may send beyond
// maxBodyBytes, decided from its head alone before its body is read: a
// refusal ends the request unread, answered by the reading thread.
struct BodyAllowance {
  int refuseStatus = 0;  // 0: no refusal
  std::string refusal;   // the refusal's message
  size_t maxBytes = 0;
  Lane lane = Lane::Quick;
};
using BodyPolicy = std::function<BodyAllowance(const HttpRequest& head)>;

struct HttpLimits {
  size_t maxConnections = 64;
  size_t maxHeaderBytes = 8192;
  size_t maxBodyBytes = 64 * 1024;
  // Requests with a larger body (as the body policy allows) held in memory
  // at once, from their head to their answer; more are refused with 503.
  size_t maxLargeBodies = 2;
  // From a connection's start (or the end of its last answer) to the end of
  // the request's headers and body, whatever the client dribbles: a client
  // that sends nothing is cut off then too.
  std::chrono::milliseconds requestDeadline{5000};
  // An answer that the client does not take in this time ends the connection.
  std::chrono::milliseconds writeDeadline{10000};
  size_t workers = 4;
  // Long requests run this many at a time; this many more wait their turn,
  // and any beyond are refused with 503.
  size_t longWorkers = 2;
  size_t longWaiting = 8;
  // An event stream whose client lags behind by this much is dropped; an
  // answer is sent whole however large.
  size_t maxStreamBacklog = 4 << 20;
  // Event streams never end by themselves: fewer than the connections, so
  // that a request always finds a place.
  size_t maxStreams = 48;
};

class HttpServer {
 public:
  explicit HttpServer(HttpLimits limits = {});
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  // Binds a loopback address ("127.0.0.1", "::1", "localhost"); port 0 picks
  // a free one. The error says why it could not.
  bool Listen(const std::string& host, int port, std::string& error);
  int port() const;

  // Serves on threads of its own until Stop. The body policy runs on the
  // server's reading thread: it must not block.
  void Start(HttpHandler handler, BodyPolicy bodyPolicy = {});
  void Stop();

  // Sends one event to every open event stream.
  void Broadcast(std::string_view event, std::string_view data);
  size_t StreamCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// "%41b+c" -> "Ab c".
std::string PercentDecode(std::string_view text, bool plusIsSpace);

}  // namespace emulator::web
