/*
 * Answers the web screen's requests over an HttpServer. Start settles the token, binds the port
 * and builds the guard before the server's two callbacks can run. AllowBody judges a request from
 * its head: refusal, body limit and lane. Handle then checks the guard again and passes what is
 * admitted to Route, which tries the page's assets, the event stream, the data files and last the
 * owner's routes. Publish sends events to the open streams.
 */
#include "emulator/web/web_screen.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "emulator/web/data_files_view.h"

namespace emulator::web {

namespace {

using nlohmann::json;

// These fixed texts go into both the JSON errors and the HTML refusal page. Allowed has no text;
// callers ask only after a refusal.
const char* Refusal(Verdict verdict) {
  switch (verdict) {
    case Verdict::WrongHost:
      return "wrong Host";
    case Verdict::WrongOrigin:
      return "wrong Origin";
    case Verdict::WrongToken:
      return "wrong or missing token";
    case Verdict::Allowed:
      break;
  }
  return "";
}

struct Asset {
  const char* path;
  const char* name;
  const char* type;
};

// Route compares the whole path and serves these for GET only. The name is the key handed to
// WebAsset and may differ from the path, as the icon's does.
constexpr Asset kAssets[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/app.js", "app.js", "text/javascript; charset=utf-8"},
    {"/controls.js", "controls.js", "text/javascript; charset=utf-8"},
    {"/screen.js", "screen.js", "text/javascript; charset=utf-8"},
    {"/switches.js", "switches.js", "text/javascript; charset=utf-8"},
    {"/clock_panel.js", "clock_panel.js", "text/javascript; charset=utf-8"},
    {"/phone_case.js", "phone_case.js", "text/javascript; charset=utf-8"},
    {"/processes.js", "processes.js", "text/javascript; charset=utf-8"},
    {"/panels.js", "panels.js", "text/javascript; charset=utf-8"},
    {"/style.css", "style.css", "text/css; charset=utf-8"},
    {"/favicon.ico", "favicon.svg", "image/svg+xml"},
};

// The page's icon holds nothing of the device: a browser asks for it
// without the token.
bool IsIcon(const HttpRequest& request) {
  return request.path == "/favicon.ico" && request.method == "GET";
}

}  // namespace

// Sets no content type, so callers that send something else overwrite it afterwards. The no-store
// header matters for the page too: its body and address carry the token.
HttpResponse JsonReply(int status, const std::string& body) {
  HttpResponse response;
  response.status = status;
  response.body = body;
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

// With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
// would make dump throw.
HttpResponse ErrorReply(int status, std::string_view message) {
  return JsonReply(status,
                   json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

// m_server reads its limits from m_options, so m_options must stay declared before it.
WebScreen::WebScreen(WebScreenOptions options)
    : m_options(std::move(options)), m_server(m_options.limits) {}

// m_guard and m_pageOpened are declared after m_server and so destroyed before it, yet the
// server's callbacks use both. Stopping must come first.
WebScreen::~WebScreen() {
  Stop();
}

std::string WebScreen::Url() const {
  const std::string& host = m_options.address.host;
  return "http://" + (host == "::1" ? "[::1]" : host) + ":" + std::to_string(m_port) +
         "/?token=" + m_options.token;
}

bool WebScreen::Start(std::string& error) {
  if (m_options.token.empty()) {
    m_options.token = NewToken();
  }
  // Still empty means NewToken failed; starting is refused rather than serving without a token.
  if (m_options.token.empty()) {
    error = "no random source for the access token";
    return false;
  }
  if (!m_server.Listen(m_options.address.host, m_options.address.port, error)) {
    return false;
  }
  // The port asked for may be 0, so the guard must get the one actually bound. It must exist
  // before m_server.Start, since Admit dereferences it unchecked.
  m_port = m_server.port();
  m_guard = std::make_unique<RequestGuard>(m_options.token, m_port);
  m_server.Start([this](const HttpRequest& request) { return Handle(request); },
                 [this](const HttpRequest& head) { return AllowBody(head); });
  return true;
}

void WebScreen::Stop() {
  m_server.Stop();
}

void WebScreen::Publish(std::string_view event, std::string_view json) {
  m_server.Broadcast(event, json);
}

Verdict WebScreen::Admit(const HttpRequest& request) const {
  // The header wins over the query: a wrong header token is refused even if the query holds the
  // right one.
  std::string token = request.Header("x-kiv-token");
  if (token.empty()) {
    token = request.Param("token");
  }
  return m_guard->Check({request.Header("host"), request.Header("origin"), token});
}

// A request that would not be let through is refused from its head; a
// large body is read only for a route that takes one.
BodyAllowance WebScreen::AllowBody(const HttpRequest& head) const {
  if (Verdict verdict = Admit(head); verdict != Verdict::Allowed && !IsIcon(head)) {
    // The page itself is refused by a worker, with a page a person can read.
    if (head.path == "/" && head.method == "GET") {
      // The default allowance lets the request go on to Handle, which refuses it with RefusedPage.
      return {};
    }
    return {403, Refusal(verdict), 0};
  }
  for (const ApiRoute& route : m_options.routes) {
    if (route.path == head.path && route.method == head.method) {
      return {0, "", route.maxBodyBytes, route.lane};
    }
  }
  // Built-in paths, unknown paths and wrong methods get the default allowance; Route gives the
  // answer.
  return {};
}

namespace {

// The page itself, asked without its token (or another one): a person
// reads why and where the right address is. It holds nothing of the device.
HttpResponse RefusedPage(std::string_view why) {
  HttpResponse response = JsonReply(403, "");
  response.contentType = "text/html; charset=utf-8";
  // The reason is pasted in unescaped, so pass only fixed text such as Refusal's.
  response.body = R"(<!doctype html><html lang="en"><head><meta charset="utf-8">
<title>Kivanta device: address without its key</title></head>
<body style="font: 15px system-ui, sans-serif; max-width: 40em; margin: 3em auto">
<h1>This address needs its key</h1>
<p>The web screen of a Kivanta device answers only the exact address it printed when it
started: the address ends in <code>?token=</code> and a long key.</p>
<p>Find it in the output of <code>scripts/start.sh</code>, or of
<code>kivdevice --root DEVICE start --http 127.0.0.1:8240</code>, on the line
<code>http://127.0.0.1:PORT/?token=...</code>, and open that address. A daemon that was
started again has a new key.</p>
<p>Refused because: )" +
                  std::string(why) + R"(.</p>
</body></html>
)";
  return response;
}

}  // namespace

HttpResponse WebScreen::Handle(const HttpRequest& request) const {
  Verdict verdict = Admit(request);
  if (verdict != Verdict::Allowed && !IsIcon(request)) {
    if (request.path == "/" && request.method == "GET") {
      return RefusedPage(Refusal(verdict));
    }
    return ErrorReply(403, Refusal(verdict));
  }
  return Route(request);
}

// The built-in paths come first, so an owner's GET route on one of them is never reached.
HttpResponse WebScreen::Route(const HttpRequest& request) const {
  for (const Asset& asset : kAssets) {
    if (request.path == asset.path && request.method == "GET") {
      std::string body(WebAsset(asset.name));
      // The page passes the token on to its own requests.
      for (size_t at = body.find("{{TOKEN}}"); at != std::string::npos;
           at = body.find("{{TOKEN}}", at)) {
        // 9 is the length of {{TOKEN}}. Each asset goes through this replacement, scripts and
        // style included.
        body.replace(at, 9, m_options.token);
      }
      HttpResponse response = JsonReply(200, body);
      response.contentType = asset.type;
      return response;
    }
  }
  if (request.path == "/api/events" && request.method == "GET") {
    if (m_pageOpened) {
      m_pageOpened();
    }
    HttpResponse response;
    response.contentType = "text/event-stream";
    // A blank line ends each event. The retry field asks the browser to wait 1000 ms before
    // reconnecting.
    response.body = "retry: 1000\n\nevent: hello\ndata: {}\n\n";
    response.eventStream = true;
    return response;
  }
  if (request.path == "/api/files" && request.method == "GET") {
    return JsonReply(200, json{{"files", ListDataFiles(m_options.dataFolder)}}.dump(
                              -1, ' ', false, json::error_handler_t::replace));
  }
  if (request.path == "/api/file" && request.method == "GET") {
    std::string path = request.Param("path");
    // A NUL would cut the path short where it meets the file system.
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
      return ErrorReply(400, "the path holds a control character");
    }
    std::optional<std::string> bytes = ReadDataFile(m_options.dataFolder, path);
    if (!bytes) {
      return ErrorReply(404, "no such data file");
    }
    // Bytes that are not UTF-8 arrive replaced, so the text can differ from the file.
    return JsonReply(200, json{{"path", path}, {"text", *bytes}}.dump(
                              -1, ' ', false, json::error_handler_t::replace));
  }
  bool pathKnown = false;
  for (const ApiRoute& route : m_options.routes) {
    if (route.path != request.path) {
      continue;
    }
    // Keep looking after a method mismatch, as another route may share the path. With only a POST
    // route for /api/act, a GET ends in 405; a path in no route ends in 404.
    pathKnown = true;
    if (route.method == request.method) {
      return route.handler(request);
    }
  }
  return pathKnown ? ErrorReply(405, "wrong method") : ErrorReply(404, "unknown path");
}

}  // namespace emulator::web
