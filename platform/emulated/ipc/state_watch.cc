/*
 * Waits for state files to change by sleeping on an inotify descriptor instead of reading the
 * folder again and again. ThreadStateWatch keeps one StateWatch per thread and empties it before
 * handing it out. Events left unread make the next Wait return at once, so TakeChanges has to run
 * between waits.
 */
#include "platform/emulated/ipc/state_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform::emulated {

StateWatch::StateWatch(const std::filesystem::path& runFolder)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  // A process that ends closes its state file: IN_CLOSE_WRITE tells of it.
  constexpr uint32_t kEvents =
      IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_DELETE_SELF;
  if (m_fd >= 0 && ::inotify_add_watch(m_fd, runFolder.c_str(), kEvents) < 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

StateWatch::~StateWatch() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

bool StateWatch::TakeChanges() {
  alignas(inotify_event) char events[4096];
  bool changed = false;
  for (;;) {
    ssize_t got = ::read(m_fd, events, sizeof events);
    if (got > 0) {
      changed = true;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        // The kernel sends IN_IGNORED when it drops the watch, as it does once the folder is
        // deleted. The flag stays set, because this descriptor will report nothing more.
        m_lost = m_lost || (event->mask & IN_IGNORED) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // The descriptor does not block, so an empty queue ends the loop here.
      return changed;
    }
  }
}

void StateWatch::Wait(int hostPid, std::chrono::milliseconds timeout) const {
  // A pidfd turns readable when its process ends. Without one, only the folder and the time-out
  // end the wait.
  int pidFd = hostPid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, hostPid, 0)) : -1;
  pollfd waits[2] = {{m_fd, POLLIN, 0}, {pidFd, POLLIN, 0}};
  int count = pidFd >= 0 ? 2 : 1;
  int ms = static_cast<int>(std::max<int64_t>(0, timeout.count()));
  while (::poll(waits, count, ms) < 0 && errno == EINTR) {
  }
  if (pidFd >= 0) {
    ::close(pidFd);
  }
}

StateWatch* ThreadStateWatch(const std::filesystem::path& runFolder) {
  struct Kept {
    std::filesystem::path folder;
    std::unique_ptr<StateWatch> watch;
  };
  thread_local Kept kept;
  if (kept.watch) {
    kept.watch->TakeChanges();  // also tells whether the folder went away
  }
  if (!kept.watch || !kept.watch->Active() || kept.watch->Lost() || kept.folder != runFolder) {
    kept.watch = std::make_unique<StateWatch>(runFolder);
    kept.folder = runFolder;
  }
  return kept.watch->Active() ? kept.watch.get() : nullptr;
}

}  // namespace platform::emulated
