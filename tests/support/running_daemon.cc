/*
 * Runs the device's daemon as a host process and lets a test read what it has printed. The
 * constructor sends both output streams to files and waits for a sign in either of them. Out and
 * Err read those files afresh on each call, so they work during the run and after it.
 */
#include "tests/support/running_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/emulated/process/launcher.h"
#include "tests/support/test_device.h"

extern char** environ;

namespace kiv::test {

namespace {

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

RunningDaemon::RunningDaemon(const std::filesystem::path& root,
                             const std::filesystem::path& scratchFolder) {
  // Shared by all instances, so a second daemon with the same scratch folder writes daemon2.out
  // and leaves daemon1.out alone.
  static int counter = 0;
  std::string stem = (scratchFolder / ("daemon" + std::to_string(++counter))).string();
  m_out = stem + ".out";
  m_err = stem + ".err";
  m_pid =
      SpawnHostCommand({KivdevicePath().string(), "--root", root.string(), "start"}, m_out, m_err);
  // Ready once it says so: its signal handlers are in place by then.
  Eventually([&] { return Out().find(" runs (pid ") != std::string::npos || !Err().empty(); });
}

RunningDaemon::~RunningDaemon() {
  if (m_pid > 0) {
    Stop(SIGKILL);
  }
}

// Needs a daemon that has not been stopped yet. The -1 left in m_pid tells the destructor that
// nothing remains to kill.
int RunningDaemon::Stop(int signal) {
  ::kill(m_pid, signal);
  int code = platform::emulated::WaitProgram(m_pid);
  m_pid = -1;
  return code;
}

std::string RunningDaemon::Out() const {
  return ReadFile(m_out);
}

std::string RunningDaemon::Err() const {
  return ReadFile(m_err);
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace kiv::test
