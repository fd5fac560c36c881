// The web screen's server: the page, its files, a read-only view of the data
// files, and the operator's commands run on request. It listens on loopback
// only, on threads of its own, until stopped.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator/web/request_guard.h"

namespace emulator::web {

struct CommandOutput {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// Runs one operator command (the words after "kivdevice").
using CommandRunner = std::function<CommandOutput(const std::vector<std::string>& args)>;

struct WebScreenOptions {
  ListenAddress address;
  std::string token;                 // empty: a new one
  std::filesystem::path dataFolder;  // host folder of the programs' data
  std::set<std::string> commands;    // the command names the page may run
  CommandRunner runCommand;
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

 private:
  struct Server;

  void Route();
  void ServeAsset(std::string_view name, const char* type);

  WebScreenOptions m_options;
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
  int m_port = 0;
};

// The page's asset of this name; empty when there is none.
std::string_view WebAsset(std::string_view name);

}  // namespace emulator::web
