#include "platform/emulated/ipc/message_idle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace platform::emulated {

namespace {

namespace fs = std::filesystem;

fs::path StateFile(const fs::path& root, int pid) {
  return root / "run" / (std::to_string(pid) + ".state");
}

std::string StateText(int64_t startTime, ProcessState state) {
  // Always the same length for one process, so a rewrite in place never tears.
  return std::to_string(startTime) + (state == ProcessState::Idle ? " I\n" : " B\n");
}

// How many waits for the device to settle are under way, in one shared
// count per device: while there are any, a change of state is written.
std::atomic_ref<int64_t>* WaitCount(const fs::path& root) {
  static_assert(std::atomic_ref<int64_t>::is_always_lock_free, "shared between processes");
  // Never destroyed or unmapped: a count stays where it is while the
  // process runs, one small mapping per device it has used.
  static std::mutex& mutex = *new std::mutex;
  static auto& counts = *new std::map<std::string, std::atomic_ref<int64_t>>;
  std::lock_guard lock(mutex);
  if (auto known = counts.find(root.native()); known != counts.end()) {
    return &known->second;
  }
  int fd = ::open((root / "run" / kWaitCountFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info {};
  void* page = MAP_FAILED;
  // Made longer only: another process may be counting in it already.
  if (::fstat(fd, &info) == 0 && (info.st_size >= static_cast<off_t>(sizeof(int64_t)) ||
                                  ::ftruncate(fd, sizeof(int64_t)) == 0)) {
    page = ::mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (page == MAP_FAILED) {
    return nullptr;
  }
  return &counts.try_emplace(root.native(), *static_cast<int64_t*>(page)).first->second;
}

class Activity {
 public:
  void Leave() {
    std::lock_guard lock(m_mutex);
    if (m_loopThreads > 0 || m_fd < 0) {
      return;
    }
    Unmap();
    ::close(m_fd);
    m_fd = -1;
    std::error_code error;
    fs::remove(StateFile(m_root, CurrentHostPid()), error);
  }

  void Change(int loopThreads, int waiting, int busy) {
    std::lock_guard lock(m_mutex);
    m_loopThreads += loopThreads;
    m_waiting += waiting;
    m_busy += busy;
    Publish();
  }

 private:
  void Publish() {
    if (m_loopThreads <= 0) {
      return;  // only processes that run a message loop can become idle
    }
    if (m_fd < 0 || !IsDeviceRoot(m_root)) {
      std::optional<fs::path> root = DeviceRoot();
      if (!root) {
        return;
      }
      Reopen(*root);
    }
    bool idle = m_waiting == m_loopThreads && m_busy == 0;
    if (m_fd < 0 || (idle == m_idle && m_written)) {
      return;
    }
    if (m_written && m_letter != nullptr) {
      // In the file's mapped page: every reader of the file sees the new
      // letter at once, ordered before whatever this thread does next, and a
      // handled send, busy then idle again, makes no system call for it.
      std::atomic_ref<char>(*m_letter).store(idle ? 'I' : 'B', std::memory_order_seq_cst);
      m_idle = idle;
      // A wait for the device to settle sleeps until run/ changes, and takes
      // a change while it looks as a reason to look again: while one counts
      // itself, the same text is written once more, as every change was
      // before. A wait counted after this look reads the new letter itself.
      if (m_waits == nullptr || m_waits->load(std::memory_order_seq_cst) > 0) {
        std::string text =
            StateText(CurrentProcessStartTime(), idle ? ProcessState::Idle : ProcessState::Busy);
        [[maybe_unused]] ssize_t written = ::pwrite(m_fd, text.data(), text.size(), 0);
      }
      return;
    }
    std::string text =
        StateText(CurrentProcessStartTime(), idle ? ProcessState::Idle : ProcessState::Busy);
    // The first write takes the file's lock, as a launcher marking this
    // process busy does: its look and its write then come both before or
    // both after this one.
    bool first = !m_written;
    if (first) {
      ::flock(m_fd, LOCK_EX);
    }
    m_written = ::pwrite(m_fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    if (first) {
      ::flock(m_fd, LOCK_UN);
    }
    m_idle = idle;
    if (m_written && m_letter == nullptr) {
      Map(text.size());
    }
  }

  // The text keeps its length, so its letter stays where it is.
  void Map(size_t length) {
    void* page = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (page != MAP_FAILED) {
      m_map = page;
      m_mapLength = length;
      m_letter = static_cast<char*>(page) + length - 2;  // before the newline
    }
  }

  void Unmap() {
    if (m_map != nullptr) {
      ::munmap(m_map, m_mapLength);
    }
    m_map = nullptr;
    m_letter = nullptr;
  }

  void Reopen(const fs::path& root) {
    Unmap();
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    m_root = root;
    m_written = false;
    // Read and write: a shared mapping that writes needs both.
    m_fd = ::open(StateFile(root, CurrentHostPid()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) {
      m_written = false;
    }
    m_waits = WaitCount(root);
  }

  std::mutex m_mutex;
  int m_loopThreads = 0;
  int m_waiting = 0;
  int m_busy = 0;
  bool m_idle = false;
  bool m_written = false;
  int m_fd = -1;
  fs::path m_root;
  void* m_map = nullptr;
  size_t m_mapLength = 0;
  char* m_letter = nullptr;  // the state's letter in the mapped file
  std::atomic_ref<int64_t>* m_waits = nullptr;
};

// Never destroyed: threads may change it while the process exits.
Activity& TheActivity() {
  static Activity* activity = new Activity;
  return *activity;
}

struct StateRecord {
  int64_t startTime = -1;
  ProcessState state = ProcessState::Ended;
  bool written = false;  // a file being created holds nothing yet
};

StateRecord ReadRecord(const fs::path& file, int pid) {
  std::ifstream in(file);
  int64_t startTime = -1;
  char state = 0;
  if (!(in >> startTime >> state)) {
    return {};
  }
  if (!IsHostProcessAlive(pid, startTime)) {
    return {startTime, ProcessState::Ended, true};
  }
  return {startTime, state == 'I' ? ProcessState::Idle : ProcessState::Busy, true};
}

ProcessState ReadState(const fs::path& file, int pid) {
  return ReadRecord(file, pid).state;
}

// Visits the state file of every process that still runs and removes those
// of ended ones, so that a pid that comes round again is not taken for one.
template <typename Visit>
void ForEachLiveStateFile(Visit visit) {
  std::optional<fs::path> root = DeviceRoot();
  if (!root) {
    return;
  }
  std::error_code error;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(*root / "run", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != ".state") {
      continue;
    }
    int pid = std::atoi(it->path().stem().c_str());
    StateRecord record = pid > 0 ? ReadRecord(it->path(), pid) : StateRecord{};
    if (record.state == ProcessState::Ended) {
      // An empty file may be one that its process is about to write.
      if (pid <= 0 || record.written || HostProcessStartTime(pid) < 0) {
        stale.push_back(it->path());
      }
    } else {
      visit(HostProcess{pid, record.startTime}, record.state);
    }
  }
  for (const fs::path& file : stale) {
    fs::remove(file, error);
    // The message socket of the same pid, unless a process with that pid
    // runs now and may have bound it.
    int pid = std::atoi(file.stem().c_str());
    if (pid > 0 && HostProcessStartTime(pid) < 0) {
      fs::remove(file.parent_path() / (std::to_string(pid) + ".sock"), error);
    }
  }
}

}  // namespace

ProcessState GetProcessState(int hostPid) {
  std::optional<fs::path> root = DeviceRoot();
  if (!root) {
    return ProcessState::Ended;
  }
  return ReadState(StateFile(*root, hostPid), hostPid);
}

std::vector<HostProcess> StateFileProcesses() {
  std::vector<HostProcess> processes;
  ForEachLiveStateFile([&](HostProcess process, ProcessState) { processes.push_back(process); });
  return processes;
}

bool IsDeviceIdle() {
  bool idle = true;
  ForEachLiveStateFile(
      [&](HostProcess, ProcessState state) { idle = idle && state != ProcessState::Busy; });
  return idle;
}

void RegisterDeviceProcess(int hostPid) {
  std::optional<fs::path> root = DeviceRoot();
  int64_t startTime = HostProcessStartTime(hostPid);
  if (!root || startTime < 0) {
    return;
  }
  fs::path file = StateFile(*root, hostPid);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return;
  }
  // The process may have written its own state already, even settled in its
  // loop: that stays. Under the lock its first write cannot come between
  // this look and this write. A file left by an ended process with the same
  // pid is taken over.
  ::flock(fd, LOCK_EX);
  if (ReadState(file, hostPid) == ProcessState::Ended) {
    std::string text = StateText(startTime, ProcessState::Busy);
    [[maybe_unused]] ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

// A process seen idle or gone has nothing uncommitted: whoever waited for
// it to settle reads what it did.
void LeaveDeviceActivity() {
  CommitBurst();
  TheActivity().Leave();
}

IdleWaitScope::IdleWaitScope() {
  if (std::optional<fs::path> root = DeviceRoot()) {
    m_count = WaitCount(*root);
  }
  if (m_count != nullptr) {
    m_count->fetch_add(1, std::memory_order_seq_cst);
    // The caller's reads of state files come after it, as system calls.
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
}

IdleWaitScope::~IdleWaitScope() {
  if (m_count != nullptr) {
    m_count->fetch_sub(1, std::memory_order_seq_cst);
  }
}

BusyScope::BusyScope() {
  TheActivity().Change(0, 0, 1);
}

BusyScope::~BusyScope() {
  CommitBurst();
  TheActivity().Change(0, 0, -1);
}

void NoteLoopThreadStarted() {
  TheActivity().Change(1, 0, 0);
}

void NoteLoopThreadEnded() {
  CommitBurst();
  TheActivity().Change(-1, 0, 0);
}

void NoteThreadWaiting(bool waiting) {
  if (waiting) {
    CommitBurst();
  }
  TheActivity().Change(0, waiting ? 1 : -1, 0);
}

}  // namespace platform::emulated
