#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "platform/codepage.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// In run/ beside the other lock files, named for the folded name.
std::optional<fs::path> LockFileOf(const std::u16string& key) {
  std::optional<fs::path> root = emulated::DeviceRoot();
  if (!root) {
    return std::nullopt;
  }
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : WideToMultiByte(key)) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  char name[40];
  std::snprintf(name, sizeof name, "named-%016llx", static_cast<unsigned long long>(hash));
  return *root / "run" / name;
}

// How deep the calling thread holds each lock.
std::map<std::u16string, int>& HeldHere() {
  thread_local std::map<std::u16string, int> held;
  return held;
}

// Blocks on the lock on a helper thread while the calling thread answers
// the sends that reach it; each open of the file is a lock of its own, so
// threads of one process wait for each other too.
void WaitServingSends(int fd) {
  std::shared_ptr<emulated::ThreadQueue> queue = emulated::CurrentQueue();
  std::atomic<bool> taken = false;
  std::thread waiter([fd, &taken, queue] {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    taken = true;
    queue->Wake();
  });
  while (!taken) {
    if (std::shared_ptr<emulated::SendRequest> incoming = queue->TakeSend()) {
      emulated::HandleSend(*incoming);
    } else if (!taken) {
      queue->WaitForWakeOrFd(-1);
    }
  }
  waiter.join();
}

}  // namespace

NamedLock::NamedLock(std::u16string_view name, LockWait wait) : m_key(FoldCase(name)) {
  // Whoever holds it, or takes it next, sees what this process wrote.
  emulated::CommitBurst();
  if (auto held = HeldHere().find(m_key); held != HeldHere().end()) {
    ++held->second;
    return;
  }
  std::optional<fs::path> lockFile = LockFileOf(m_key);
  if (lockFile) {
    std::error_code error;
    fs::create_directories(lockFile->parent_path(), error);
    m_fd = ::open(lockFile->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    if (wait == LockWait::Never) {
      ::close(m_fd);
      m_fd = -1;
      m_taken = false;
      return;
    }
    WaitServingSends(m_fd);
  }
  // Counted once held: a send answered during the wait is no holder.
  HeldHere()[m_key] = 1;
}

NamedLock::~NamedLock() {
  if (!m_taken) {
    return;
  }
  auto held = HeldHere().find(m_key);
  if (held != HeldHere().end() && --held->second == 0) {
    HeldHere().erase(held);
  }
  if (m_fd >= 0) {
    emulated::CommitBurst();
    ::close(m_fd);  // releases the lock
  }
}

}  // namespace platform
