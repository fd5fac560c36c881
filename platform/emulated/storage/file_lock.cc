#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/file_lock.h"
#include "platform/file.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

// One per file and process: the mutex keeps threads apart (and lets one
// thread nest), the lock file keeps processes apart.
struct FileChangeLock::Held {
  std::recursive_mutex mutex;
  int depth = 0;
  int fd = -1;
  std::atomic<int> waiting = 0;  // threads on their way in, for tests to see
  fs::path lockFile;
};

namespace {

// The lock files live in run/, so that the device's own folders show none;
// the name stands for the file's host path, whatever case it was asked in.
std::optional<fs::path> LockFileOf(std::u16string_view path) {
  std::optional<fs::path> root = emulated::DeviceRoot();
  std::optional<fs::path> host = emulated::HostPath(path);
  if (!root || !host) {
    return std::nullopt;
  }
  std::string key = WideToMultiByte(platform::FoldCase(MultiByteToWide(host->string())));
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : key) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  char name[32];
  std::snprintf(name, sizeof name, "lock-%016llx", static_cast<unsigned long long>(hash));
  return *root / "run" / name;
}

FileChangeLock::Held* HeldFor(const fs::path& lockFile) {
  // Never destroyed: a lock may be held while the process exits.
  static std::mutex& mutex = *new std::mutex;
  static auto& held = *new std::map<fs::path, std::unique_ptr<FileChangeLock::Held>>;
  std::lock_guard lock(mutex);
  std::unique_ptr<FileChangeLock::Held>& entry = held[lockFile];
  if (!entry) {
    entry = std::make_unique<FileChangeLock::Held>();
    entry->lockFile = lockFile;
  }
  return entry.get();
}

}  // namespace

// The holder of a lock may look at what this process wrote before it asked
// or while it held the lock: that is committed first.
FileChangeLock::FileChangeLock(std::u16string_view path) {
  emulated::CommitBurst();
  std::optional<fs::path> lockFile = LockFileOf(path);
  if (!lockFile) {
    return;
  }
  m_held = HeldFor(*lockFile);
  ++m_held->waiting;
  m_held->mutex.lock();
  if (m_held->depth++ > 0) {
    --m_held->waiting;
    return;
  }
  std::error_code error;
  fs::create_directories(lockFile->parent_path(), error);
  m_held->fd = ::open(lockFile->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  while (m_held->fd >= 0 && ::flock(m_held->fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  --m_held->waiting;
}

FileChangeLock::~FileChangeLock() {
  if (m_held == nullptr) {
    return;
  }
  emulated::CommitBurst();
  if (--m_held->depth == 0 && m_held->fd >= 0) {
    ::close(m_held->fd);  // releases the lock
    m_held->fd = -1;
  }
  m_held->mutex.unlock();
}

namespace emulated {

int ChangeLockWaiters(std::u16string_view path) {
  std::optional<fs::path> lockFile = LockFileOf(path);
  return lockFile ? HeldFor(*lockFile)->waiting.load() : 0;
}

}  // namespace emulated

}  // namespace platform
