#include "platform/emulated/ipc/message_idle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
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

class Activity {
 public:
  void Leave() {
    std::lock_guard lock(m_mutex);
    // A send under way may count on the file saying busy until it returns.
    m_leaving = m_busy > 0;
    if (!m_leaving) {
      LeaveLocked();
    }
  }

  void Change(int loopThreads, int waiting, int busy) {
    std::lock_guard lock(m_mutex);
    m_loopThreads += loopThreads;
    m_waiting += waiting;
    m_busy += busy;
    Publish();
    if (m_leaving && m_busy == 0) {
      m_leaving = false;
      LeaveLocked();
    }
  }

  // Under a BusyScope nothing of this process writes its file idle (and it
  // is not left) until the scope ends: busy now is busy until then.
  bool PublishedBusy() {
    // Asked first: the database's lock is never taken under this one.
    const bool program = CallBurstsEnabled();
    std::lock_guard lock(m_mutex);
    const bool ownFile = m_fd >= 0 && m_written && IsDeviceRoot(m_root);
    if (ownFile || m_loopThreads > 0) {
      return ownFile && !m_idle;
    }
    return LauncherMarkedBusy(program);
  }

 private:
  // A program without a loop of its own keeps the busy state its launcher
  // wrote until it ends. Looked at until seen, then known; only programs
  // (their calls burst) look, a tool or a test has no launcher.
  bool LauncherMarkedBusy(bool program) {
    if (m_registeredIn && IsDeviceRoot(*m_registeredIn)) {
      return true;
    }
    std::optional<fs::path> root;
    if (!program || !(root = DeviceRoot())) {
      return false;
    }
    StateRecord record = ReadRecord(StateFile(*root, CurrentHostPid()), CurrentHostPid());
    if (record.state != ProcessState::Busy || record.startTime != CurrentProcessStartTime()) {
      return false;
    }
    m_registeredIn = *root;
    return true;
  }

  void LeaveLocked() {
    if (m_loopThreads > 0 || m_fd < 0) {
      return;
    }
    ::close(m_fd);
    m_fd = -1;
    std::error_code error;
    fs::remove(StateFile(m_root, CurrentHostPid()), error);
  }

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
    if (m_fd >= 0 && (idle != m_idle || !m_written)) {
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
    }
  }

  void Reopen(const fs::path& root) {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
    m_root = root;
    m_written = false;
    m_fd = ::open(StateFile(root, CurrentHostPid()).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) {
      m_written = false;
    }
  }

  std::mutex m_mutex;
  int m_loopThreads = 0;
  int m_waiting = 0;
  int m_busy = 0;
  bool m_idle = false;
  bool m_written = false;
  bool m_leaving = false;
  int m_fd = -1;
  fs::path m_root;
  std::optional<fs::path> m_registeredIn;  // where the launcher's busy was seen
};

// Never destroyed: threads may change it while the process exits.
Activity& TheActivity() {
  static Activity* activity = new Activity;
  return *activity;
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

BusyScope::BusyScope() {
  TheActivity().Change(0, 0, 1);
}

bool BusyScope::Covers() const {
  return TheActivity().PublishedBusy();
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
