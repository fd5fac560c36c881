#include "emulator/web/change_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace emulator::web {

namespace {

namespace fs = std::filesystem;

// No IN_CLOSE_WRITE: a write gives IN_MODIFY already, and a close tells
// only that a file was open for writing, as every reader of device.db and
// every mapping of a data file is.
constexpr uint32_t kMask = IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
// A burst of writes (a program writing its controls one by one) settles
// within this time; the call comes once it has.
constexpr int kSettleMs = 1;
// Keeps steady writing from putting off the call for ever: at most 10 rounds of 1 ms.
constexpr int kLongestBurstMs = 10;

}  // namespace

ChangeWatcher::ChangeWatcher(std::vector<fs::path> folders, std::vector<fs::path> recursive,
                             Changed changed)
    : m_changed(std::move(changed)) {
  m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_inotify < 0 || m_stop < 0) {
    return;
  }
  for (const fs::path& folder : folders) {
    Add(folder, false);
  }
  for (const fs::path& folder : recursive) {
    Add(folder, true);
  }
  m_thread = std::thread([this] { Run(); });
}

ChangeWatcher::~ChangeWatcher() {
  if (m_thread.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = ::write(m_stop, &one, sizeof one);
    // The thread must end before the descriptors it polls are closed and the members it uses go
    // away.
    m_thread.join();
  }
  for (int fd : {m_inotify, m_stop}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

void ChangeWatcher::Add(const fs::path& folder, bool recursive) {
  int watch = ::inotify_add_watch(m_inotify, folder.c_str(), kMask | IN_ONLYDIR);
  if (watch < 0) {
    return;
  }
  m_folders.emplace_back(watch, folder);
  if (!recursive) {
    return;
  }
  m_recursive.push_back(watch);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) {
      Add(it->path(), true);
    }
  }
}

bool ChangeWatcher::Collect(std::set<fs::path>& changed) {
  alignas(inotify_event) char buffer[8192];
  bool any = false;
  while (true) {
    ssize_t got = ::read(m_inotify, buffer, sizeof buffer);
    if (got <= 0) {
      return any;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        // Changes were lost: every folder may have changed.
        for (const auto& [watch, path] : m_folders) {
          changed.insert(path / "");
        }
        any = true;
        continue;
      }
      auto folder = std::find_if(m_folders.begin(), m_folders.end(),
                                 [&](const auto& entry) { return entry.first == event->wd; });
      if (folder == m_folders.end() || (event->mask & kMask) == 0) {
        continue;  // a watch that went with its folder
      }
      any = true;
      fs::path path = folder->second / (event->len > 0 ? event->name : "");
      changed.insert(path);
      bool recursive =
          std::find(m_recursive.begin(), m_recursive.end(), event->wd) != m_recursive.end();
      if (recursive && (event->mask & IN_ISDIR) != 0 &&
          (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 && event->len > 0) {
        Add(path, true);
      }
    }
  }
}

void ChangeWatcher::Run() {
  pollfd fds[] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
  while (true) {
    if (::poll(fds, 2, -1) < 0) {
      continue;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      return;
    }
    std::set<fs::path> changed;
    if (!Collect(changed)) {
      continue;
    }
    int waited = 0;
    while (waited<kLongestBurstMs&& ::poll(fds, 1, kSettleMs)> 0 && Collect(changed)) {
      waited += kSettleMs;
    }
    m_changed(changed);
  }
}

}  // namespace emulator::web
