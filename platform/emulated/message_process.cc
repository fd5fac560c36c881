#include "platform/emulated/message_process.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <sstream>
#include <string>

namespace platform::emulated {

int CurrentHostPid() {
  return static_cast<int>(::getpid());
}

int64_t CurrentHostThread() {
  thread_local const int64_t tid = static_cast<int64_t>(::syscall(SYS_gettid));
  return tid;
}

int64_t HostProcessStartTime(int pid) {
  if (pid <= 0) {
    return -1;
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) {
    return -1;
  }
  // The command name may hold blanks and parentheses; fields follow the last ')'.
  size_t close = line.rfind(')');
  if (close == std::string::npos) {
    return -1;
  }
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X" || state == "x") {
    return -1;
  }
  std::string skipped;
  for (int field = 4; field < 22; ++field) {
    fields >> skipped;
  }
  int64_t start = -1;
  fields >> start;
  return fields ? start : -1;
}

int64_t CurrentProcessStartTime() {
  static const int64_t start = HostProcessStartTime(CurrentHostPid());
  return start;
}

bool IsHostProcessAlive(int pid, int64_t startTime) {
  return startTime >= 0 && HostProcessStartTime(pid) == startTime;
}

bool SignalHostProcess(int pid, int64_t startTime, int signal) {
  if (pid <= 0 || pid == CurrentHostPid()) {
    return false;
  }
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    // Without pidfds the check and the signal are apart; the window is
    // tiny next to the time a pid takes to come round again.
    return errno == ENOSYS && IsHostProcessAlive(pid, startTime) && ::kill(pid, signal) == 0;
  }
  // The pidfd pins the process it was opened for: once it shows the right
  // start time, the signal reaches that process or none.
  bool sent = IsHostProcessAlive(pid, startTime) &&
              ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
  ::close(pidfd);
  return sent;
}

}  // namespace platform::emulated
