#include "platform/emulated/ipc/message_process.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::emulated {

int64_t CurrentHostThread() {
  thread_local const int64_t tid = static_cast<int64_t>(::syscall(SYS_gettid));
  return tid;
}

// /proc/<pid>/stat read with plain calls: asked of every process not yet
// known to be alive.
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

namespace {

bool PidFdShowsExit(int pidFd) {
  pollfd wait{pidFd, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&wait, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready != 0;
}

// Processes found alive, each pinned by a pidfd: whether one still runs is
// then a look at its pidfd, not a read of /proc (every send and every look
// at the device's idleness asks).
class LiveProcesses {
 public:
  bool IsAlive(int pid, int64_t startTime) {
    std::lock_guard lock(m_mutex);
    if (auto known = m_known.find(pid); known != m_known.end()) {
      if (!PidFdShowsExit(known->second.pidFd)) {
        // The pid belongs to this process as long as it runs.
        return known->second.startTime == startTime;
      }
      ::close(known->second.pidFd);
      m_known.erase(known);
    }
    // Opened before the look: it then pins the process that was looked at.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool alive = HostProcessStartTime(pid) == startTime;
    if (pidFd >= 0 && alive && Room()) {
      m_known[pid] = Known{startTime, pidFd};
    } else if (pidFd >= 0) {
      ::close(pidFd);
    }
    return alive;
  }

 private:
  struct Known {
    int64_t startTime;
    int pidFd;
  };
  static constexpr size_t kMostKnown = 64;

  // Forgets ended processes once many are known; false if still full.
  bool Room() {
    if (m_known.size() < kMostKnown) {
      return true;
    }
    std::erase_if(m_known, [](const auto& entry) {
      bool ended = PidFdShowsExit(entry.second.pidFd);
      if (ended) {
        ::close(entry.second.pidFd);
      }
      return ended;
    });
    return m_known.size() < kMostKnown;
  }

  std::mutex m_mutex;
  std::unordered_map<int, Known> m_known;
};

}  // namespace

bool IsHostProcessAlive(int pid, int64_t startTime) {
  if (startTime < 0 || pid <= 0) {
    return false;
  }
  // Never destroyed: threads may ask while the process exits.
  static LiveProcesses& live = *new LiveProcesses;
  return live.IsAlive(pid, startTime);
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
