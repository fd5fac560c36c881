// The web screen's server: the page, its files, a read-only view of the data
// files, an event stream that tells the page of changes as they happen, and
// the device's JSON routes given by its owner. It listens on loopback only
// and lets through only requests of its own page (see RequestGuard).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/web/http_server.h"
#include "emulator/web/request_guard.h"

namespace emulator::web {

struct ApiRoute {
  std::string method;  // "GET" or "POST"
  std::string path;    // "/api/screen"
  HttpHandler handler;
  // A larger body than the server's limit that the route takes (a file the
  // page uploads); 0: the server's limit.
  size_t maxBodyBytes = 0;
  // Long work (a process of its own, an import) runs apart from the quick
  // requests, a few at a time.
  Lane lane = Lane::Quick;
};

struct WebScreenOptions {
  ListenAddress address;
  std::string token;                 // empty: a new one
  std::filesystem::path dataFolder;  // host folder of the programs' data
  std::vector<ApiRoute> routes;
  HttpLimits limits;
};

inline constexpr size_t kMaxRequestBody = 64 * 1024;

class WebScreen {
 public:
  explicit WebScreen(WebScreenOptions options);
  WebScreen(const WebScreen&) = delete;
  WebScreen& operator=(const WebScreen&) = delete;
  ~WebScreen();

  // Binds and starts serving; the error says why it could not.
  bool Start(std::string& error);
  void Stop();

  int port() const { return m_port; }
  // The page's address, token included.
  std::string Url() const;

  // Called on a request's worker whenever a page opens its event stream,
  // before it hears of anything. Set before Start.
  void OnPageOpened(std::function<void()> opened) { m_pageOpened = std::move(opened); }

  // Tells every open page: an event of this name with a JSON text.
  void Publish(std::string_view event, std::string_view json);
  size_t OpenPages() const { return m_server.StreamCount(); }

 private:
  Verdict Admit(const HttpRequest& request) const;
  BodyAllowance AllowBody(const HttpRequest& head) const;
  HttpResponse Handle(const HttpRequest& request) const;
  HttpResponse Route(const HttpRequest& request) const;

  WebScreenOptions m_options;
  HttpServer m_server;
  std::unique_ptr<RequestGuard> m_guard;
  std::function<void()> m_pageOpened;
  int m_port = 0;
};

// The page's asset of this name; empty when there is none.
std::string_view WebAsset(std::string_view name);

// A JSON reply; the message of an error reply.
HttpResponse JsonReply(int status, const std::string& json);
HttpResponse ErrorReply(int status, std::string_view message);

}  // namespace emulator::web
