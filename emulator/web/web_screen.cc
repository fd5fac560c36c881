#include "emulator/web/web_screen.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "emulator/web/data_files_view.h"

namespace emulator::web {

namespace {

using nlohmann::json;

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Fail(httplib::Response& res, int status, std::string_view message) {
  Reply(res, status, json{{"error", message}});
}

std::string TokenOf(const httplib::Request& req) {
  std::string token = req.get_header_value("X-Kiv-Token");
  return token.empty() ? req.get_param_value("token") : token;
}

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

std::optional<std::vector<std::string>> CommandArgs(const std::string& body) {
  json request = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object() || !request.contains("args") || !request["args"].is_array() ||
      request["args"].empty()) {
    return std::nullopt;
  }
  std::vector<std::string> args;
  for (const json& word : request["args"]) {
    if (!word.is_string()) {
      return std::nullopt;
    }
    args.push_back(word.get<std::string>());
  }
  return args;
}

}  // namespace

struct WebScreen::Server {
  httplib::Server http;
  std::unique_ptr<RequestGuard> guard;
};

WebScreen::WebScreen(WebScreenOptions options)
    : m_options(std::move(options)), m_server(std::make_unique<Server>()) {}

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
  if (m_options.token.empty()) {
    error = "no random source for the access token";
    return false;
  }
  httplib::Server& http = m_server->http;
  m_port = m_options.address.port == 0
               ? http.bind_to_any_port(m_options.address.host)
               : (http.bind_to_port(m_options.address.host, m_options.address.port)
                      ? m_options.address.port
                      : -1);
  if (m_port <= 0) {
    error =
        "cannot listen on " + m_options.address.host + ":" + std::to_string(m_options.address.port);
    return false;
  }
  m_server->guard = std::make_unique<RequestGuard>(m_options.token, m_port);
  http.set_payload_max_length(kMaxRequestBody);
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    std::string token = TokenOf(req);
    Verdict verdict = m_server->guard->Check(
        {req.get_header_value("Host"), req.get_header_value("Origin"), token});
    if (verdict == Verdict::Allowed) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    Fail(res, 403, Refusal(verdict));
    return httplib::Server::HandlerResponse::Handled;
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                std::exception_ptr) { Fail(res, 500, "internal error"); });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      Fail(res, res.status, res.status == 404 ? "unknown path" : "bad request");
    }
  });
  Route();
  m_thread = std::thread([this] { m_server->http.listen_after_bind(); });
  return true;
}

void WebScreen::ServeAsset(std::string_view name, const char* type) {
  m_server->http.Get("/" + std::string(name == "index.html" ? "" : name),
                     [this, name, type](const httplib::Request&, httplib::Response& res) {
                       std::string body(WebAsset(name));
                       // The page passes the token on to its own requests.
                       for (size_t at = body.find("{{TOKEN}}"); at != std::string::npos;
                            at = body.find("{{TOKEN}}", at)) {
                         body.replace(at, 9, m_options.token);
                       }
                       res.set_header("Cache-Control", "no-store");
                       res.set_content(body, type);
                     });
}

void WebScreen::Route() {
  ServeAsset("index.html", "text/html; charset=utf-8");
  ServeAsset("app.js", "text/javascript; charset=utf-8");
  ServeAsset("style.css", "text/css; charset=utf-8");
  httplib::Server& http = m_server->http;
  http.Get("/api/files", [this](const httplib::Request&, httplib::Response& res) {
    Reply(res, 200, json{{"files", ListDataFiles(m_options.dataFolder)}});
  });
  http.Get("/api/file", [this](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.get_param_value("path");
    std::optional<std::string> bytes = ReadDataFile(m_options.dataFolder, path);
    if (!bytes) {
      return Fail(res, 404, "no such data file");
    }
    Reply(res, 200, json{{"path", path}, {"text", *bytes}});
  });
  http.Post("/api/command", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::vector<std::string>> args = CommandArgs(req.body);
    if (!args) {
      return Fail(res, 400, "expected {\"args\": [\"command\", ...]}");
    }
    if (!m_options.commands.contains(args->front())) {
      return Fail(res, 403, "command not offered: " + args->front());
    }
    CommandOutput output = m_options.runCommand(*args);
    Reply(res, 200, json{{"exitCode", output.exitCode}, {"out", output.out}, {"err", output.err}});
  });
}

void WebScreen::Stop() {
  if (m_thread.joinable()) {
    m_server->http.stop();
    m_thread.join();
  }
}

}  // namespace emulator::web
