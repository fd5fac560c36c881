// Starts kivmsgpeer on the current device and waits until its window can be
// found; ends it (if still running) when it goes out of scope.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/mode_windows.h"
#include "platform/codepage.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

extern char** environ;

namespace kiv::test {

class PeerProcess {
 public:
  explicit PeerProcess(const std::string& title) {
    std::string program = std::string(KIV_BIN_DIR) + "/kivmsgpeer";
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string_view(*entry).rfind("KIV_DEVICE=", 0) != 0) {
        env.emplace_back(*entry);
      }
    }
    env.push_back("KIV_DEVICE=" + TestDevice::CurrentRoot().string());
    std::vector<char*> envp;
    for (std::string& entry : env) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string arg = title;
    char* argv[] = {program.data(), arg.data(), nullptr};
    if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
      throw std::runtime_error("cannot start " + program);
    }
    // Generous: only a broken peer takes this long, and then the test fails.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((m_hwnd = kiv::FindWindowByTitle(platform::MultiByteToWide(title))) ==
               platform::Hwnd::None &&
           std::chrono::steady_clock::now() < giveUp && Running()) {
      std::this_thread::yield();
    }
    if (m_hwnd == platform::Hwnd::None) {
      throw std::runtime_error("kivmsgpeer did not show its window");
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      Wait();
    }
  }

  platform::Hwnd hwnd() const { return m_hwnd; }
  int pid() const { return m_pid; }

  bool Running() {
    int status = 0;
    return ::waitpid(m_pid, &status, WNOHANG) == 0;
  }
  void Kill() {
    ::kill(m_pid, SIGKILL);
    Wait();
  }
  // Kills it but leaves it unreaped: its pid still exists, as a zombie.
  void KillLeavingZombie() {
    ::kill(m_pid, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
  }
  // The exit code, or -1 when it did not exit normally.
  int Wait() {
    int status = 0;
    pid_t pid = m_pid;
    m_pid = -1;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) {
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  platform::Hwnd m_hwnd = platform::Hwnd::None;
};

}  // namespace kiv::test
