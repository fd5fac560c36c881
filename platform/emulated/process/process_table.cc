#include "platform/emulated/process/process_table.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <thread>
#include <utility>

#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/state_watch.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"

namespace platform::emulated {

namespace {

namespace fs = std::filesystem;

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kTermGrace = std::chrono::seconds(3);
constexpr auto kSafetyLook = std::chrono::milliseconds(100);

bool MarkEnded(const DbSession& db, int64_t pid) {
  return db.Prepare("UPDATE process SET state = 'ended' WHERE pid = ?").Bind(1, pid).Run();
}

// Devices made before start times were kept lack the column; their rows
// count as ended, as nothing proves whose their pids are now. Rows without
// a journal start claim every entry of their pid.
bool AddStartColumns(const DbSession& db) {
  if (!db.Prepare("SELECT host_start FROM process LIMIT 0").Run()) {
    db.Exec("ALTER TABLE process ADD COLUMN host_start INTEGER");
  }
  if (!db.Prepare("SELECT journal_seq FROM process LIMIT 0").Run()) {
    db.Exec("ALTER TABLE process ADD COLUMN journal_seq INTEGER");
  }
  // A row is added with every start and stays: the look for running
  // processes (every idle check) and for the process of a host pid must not
  // read them all.
  return db.Exec(
      "CREATE INDEX IF NOT EXISTS process_live ON process(pid) "
      "WHERE state IN ('running', 'simulated');"
      "CREATE INDEX IF NOT EXISTS process_host ON process(host_pid)");
}

std::optional<DbSession> OpenProcessDb() {
  std::optional<DbSession> db = OpenDeviceDb();
  static StoreSetup setup(AddStartColumns);
  if (db) {
    setup.Ensure(*db);
  }
  return db;
}

bool IsAlive(const HostProcess& process) {
  return IsHostProcessAlive(process.pid, process.startTime);
}

using HostProcesses = std::vector<HostProcess>;

void SignalAll(const HostProcesses& processes, int signal) {
  for (const HostProcess& process : processes) {
    SignalHostProcess(process.pid, process.startTime, signal);
  }
}

bool AnyAlive(const HostProcesses& processes) {
  for (const HostProcess& process : processes) {
    if (IsAlive(process)) {
      return true;
    }
  }
  return false;
}

// Each host process once, never this one (a test or tool that owns windows
// on the device stays).
HostProcesses ProcessesToEnd(const std::vector<ProcessRow>& rows) {
  HostProcesses processes = StateFileProcesses();
  for (const ProcessRow& row : rows) {
    if (row.hostPid != 0) {
      processes.push_back({row.hostPid, row.hostStart});
    }
  }
  std::set<std::pair<int, int64_t>> seen;
  HostProcesses unique;
  for (const HostProcess& process : processes) {
    if (process.pid != CurrentHostPid() && seen.insert({process.pid, process.startTime}).second) {
      unique.push_back(process);
    }
  }
  return unique;
}

}  // namespace

namespace {

std::optional<int64_t> RecordProcess(std::optional<int> hostPid, int64_t journalSeq,
                                     std::u16string_view module, std::u16string_view commandLine) {
  std::optional<DbSession> db = OpenProcessDb();
  if (!db) {
    return std::nullopt;
  }
  Statement insert = db->Prepare(
      "INSERT INTO process(host_pid, host_start, module, command_line, started, state, "
      "journal_seq) VALUES (?, ?, ?, ?, ?, ?, ?)");
  if (hostPid) {
    insert.Bind(1, int64_t{*hostPid}).Bind(2, HostProcessStartTime(*hostPid));
  }
  insert.Bind(3, WideToMultiByte(module))
      .Bind(4, WideToMultiByte(commandLine))
      .Bind(5, static_cast<int64_t>(DeviceNow()))
      .Bind(6, hostPid ? "running" : "simulated")
      .Bind(7, journalSeq);
  return insert.Run() ? std::optional<int64_t>(db->LastInsertId()) : std::nullopt;
}

}  // namespace

std::optional<int64_t> RecordLaunchedProcess(int hostPid, int64_t journalSeq,
                                             std::u16string_view module,
                                             std::u16string_view commandLine) {
  return RecordProcess(hostPid, journalSeq, module, commandLine);
}

std::optional<int64_t> RecordSimulatedProcess(std::u16string_view module,
                                              std::u16string_view commandLine) {
  return RecordProcess(std::nullopt, LastJournalSeq(), module, commandLine);
}

std::vector<ProcessRow> RunningProcesses() {
  std::vector<ProcessRow> rows;
  std::optional<DbSession> db = OpenProcessDb();
  if (!db) {
    return rows;
  }
  Statement query = db->Prepare(
      "SELECT pid, host_pid, host_start, module, command_line FROM process "
      "WHERE state IN ('running', 'simulated') ORDER BY pid");
  std::vector<int64_t> ended;
  while (query.Next()) {
    ProcessRow row{query.Int(0), query.IsNull(1) ? 0 : static_cast<int>(query.Int(1)),
                   query.IsNull(2) ? -1 : query.Int(2), MultiByteToWide(query.Text(3)),
                   MultiByteToWide(query.Text(4))};
    if (row.hostPid != 0 && !IsAlive({row.hostPid, row.hostStart})) {
      ended.push_back(row.pid);
    } else {
      rows.push_back(std::move(row));
    }
  }
  for (int64_t pid : ended) {
    MarkEnded(*db, pid);
  }
  return rows;
}

bool EndProcess(int64_t pid) {
  for (const ProcessRow& row : RunningProcesses()) {
    if (row.pid != pid) {
      continue;
    }
    if (row.hostPid != 0) {
      SignalHostProcess(row.hostPid, row.hostStart, SIGKILL);
    }
    std::optional<DbSession> db = OpenDeviceDb();
    return db && MarkEnded(*db, pid);
  }
  return false;
}

void EndAllProcesses() {
  std::vector<ProcessRow> rows = RunningProcesses();
  HostProcesses processes = ProcessesToEnd(rows);
  // A polite end first: a program that is ended by a signal may leave its
  // windows and radio rows, which are dropped on sight anyway.
  SignalAll(processes, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kTermGrace;
  while (AnyAlive(processes) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
  SignalAll(processes, SIGKILL);
  if (std::optional<DbSession> db = OpenDeviceDb()) {
    for (const ProcessRow& row : rows) {
      MarkEnded(*db, row.pid);
    }
  }
}

std::optional<int> PollProgram(int hostPid) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(hostPid, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) {
    return std::nullopt;
  }
  if (done != hostPid) {
    return -1;
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

namespace {

struct BusyProcess {
  std::u16string name;
  int hostPid = 0;
};

std::optional<BusyProcess> FindBusy() {
  std::set<int> seen;
  for (const ProcessRow& row : RunningProcesses()) {
    if (row.hostPid == 0) {
      continue;  // a simulated process never holds the device up
    }
    seen.insert(row.hostPid);
    if (GetProcessState(row.hostPid) != ProcessState::Idle) {
      return BusyProcess{row.module, row.hostPid};
    }
  }
  for (const HostProcess& process : StateFileProcesses()) {
    if (!seen.contains(process.pid) && GetProcessState(process.pid) == ProcessState::Busy) {
      return BusyProcess{u"host pid " + MultiByteToWide(std::to_string(process.pid)), process.pid};
    }
  }
  return std::nullopt;
}

// Where run/ cannot be watched: quiet twice in a row, as a message may be
// passing from one process to another between two looks.
std::optional<std::u16string> PollDeviceIdle(std::chrono::steady_clock::time_point deadline) {
  int quietChecks = 0;
  while (true) {
    std::optional<BusyProcess> busy = FindBusy();
    if (!busy && ++quietChecks == 2) {
      return std::nullopt;
    }
    if (busy) {
      quietChecks = 0;
      if (std::chrono::steady_clock::now() >= deadline) {
        return busy->name;
      }
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

std::optional<std::u16string> WaitDeviceIdle(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<fs::path> root = DeviceRoot();
  StateWatch* watch = root ? ThreadStateWatch(*root / "run") : nullptr;
  if (watch == nullptr) {
    return PollDeviceIdle(deadline);
  }
  // From here on every change of a process's state is a write, which the
  // watch sees.
  IdleWaitScope counted;
  while (true) {
    watch->TakeChanges();
    std::optional<BusyProcess> busy = FindBusy();
    // Idle only if no process changed its state while it was looked at:
    // then every state read held at once. A message between processes
    // keeps one of its ends busy until the other has it.
    if (!busy && !watch->TakeChanges()) {
      return std::nullopt;
    }
    auto now = std::chrono::steady_clock::now();
    if (busy && now >= deadline) {
      return busy->name;
    }
    if (busy) {
      // The look again is a safety net only: a change or the process's end
      // wakes the wait.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      watch->Wait(busy->hostPid, std::min(left + std::chrono::milliseconds(1), kSafetyLook));
    }
  }
}

}  // namespace platform::emulated
