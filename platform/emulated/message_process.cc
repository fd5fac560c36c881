#include "platform/emulated/message_process.h"

#include <sys/syscall.h>
#include <unistd.h>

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

}  // namespace platform::emulated
