// `kivdevice start` run in the background for a test device.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace kiv::test {

class RunningDaemon {
 public:
  // Starts the daemon of the device at root and waits until it runs (or has
  // failed); its output goes to files in scratchFolder.
  RunningDaemon(const std::filesystem::path& root, const std::filesystem::path& scratchFolder);
  RunningDaemon(const RunningDaemon&) = delete;
  RunningDaemon& operator=(const RunningDaemon&) = delete;
  // Kills it when still running.
  ~RunningDaemon();

  int pid() const { return m_pid; }
  // Sends the signal and waits: the exit code, 128 + signal when killed.
  int Stop(int signal);
  // What it wrote so far.
  std::string Out() const;
  std::string Err() const;

 private:
  int m_pid = -1;
  std::filesystem::path m_out;
  std::filesystem::path m_err;
};

// Polls until the condition holds: false when it did not within the limit.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace kiv::test
