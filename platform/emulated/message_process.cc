#include "platform/emulated/message_process.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

namespace platform::emulated {

int CurrentHostPid() {
  return static_cast<int>(::getpid());
}

int64_t CurrentHostThread() {
  thread_local const int64_t tid = static_cast<int64_t>(::syscall(SYS_gettid));
  return tid;
}

// /proc/<pid>/stat read with plain calls: every send and every look at the
// device's idleness asks it.
int64_t HostProcessStartTime(int pid) {
  if (pid <= 0) {
    return -1;
  }
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  char line[1024];
  ssize_t got;
  do {
    got = ::read(fd, line, sizeof line);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) {
    return -1;
  }
  // The command name may hold blanks and parentheses; fields follow the last ')'.
  std::string_view text(line, static_cast<size_t>(got));
  size_t close = text.rfind(')');
  if (close == std::string_view::npos) {
    return -1;
  }
  // Field 3 is the state, field 22 the start time.
  std::string_view rest = text.substr(close + 1);
  std::string_view fields[20];
  size_t count = 0;
  size_t at = 0;
  while (count < std::size(fields)) {
    at = rest.find_first_not_of(' ', at);
    if (at == std::string_view::npos) {
      return -1;
    }
    size_t next = std::min(rest.find(' ', at), rest.size());
    fields[count++] = rest.substr(at, next - at);
    at = next;
  }
  std::string_view state = fields[0];
  if (state == "Z" || state == "X" || state == "x") {
    return -1;
  }
  std::string_view start = fields[19];
  int64_t value = -1;
  auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), value);
  return error == std::errc() && end == start.data() + start.size() ? value : -1;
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
