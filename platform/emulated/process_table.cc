/*
 * Keeps the process table of device.db in step with the host's processes, ends them and waits for
 * them to settle. RunningProcesses marks rows of dead host programs as ended while it reads, so
 * the functions that end or check processes start from fresh rows. Processes outside the table are
 * found by their state files in the device's run directory. WaitDeviceIdle polls both sources
 * through FindBusyProcess.
 */
#include "platform/emulated/process_table.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/codepage.h"
#include "platform/emulated/device_clock.h"
#include "platform/emulated/device_db.h"
#include "platform/emulated/device_root.h"
#include "platform/emulated/message_idle.h"
#include "platform/emulated/message_process.h"

namespace platform::emulated {

namespace {

namespace fs = std::filesystem;

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kTermGrace = std::chrono::seconds(3);

bool MarkEnded(const DbSession& db, int64_t pid) {
  return db.Prepare("UPDATE process SET state = 'ended' WHERE pid = ?").Bind(1, pid).Run();
}

// The test for a positive pid also guards SignalAll: kill with 0 or a negative pid would address a
// group of processes instead of one.
bool IsAlive(int hostPid) {
  return hostPid > 0 && HostProcessStartTime(hostPid) >= 0;
}

// Host pids of the processes that keep a state file: every process that
// runs a message loop, inside the table or not.
std::set<int> StateFilePids() {
  std::set<int> pids;
  std::optional<fs::path> root = DeviceRoot();
  if (!root) {
    return pids;
  }
  std::error_code error;
  // The error code keeps a missing or unreadable run directory from throwing; the loop then ends
  // with the pids found so far.
  for (fs::directory_iterator it(*root / "run", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".state") {
      // "123.state" gives 123; a name that does not start with a number gives 0 and is skipped.
      int pid = std::atoi(it->path().stem().c_str());
      if (pid > 0) {
        pids.insert(pid);
      }
    }
  }
  return pids;
}

void SignalAll(const std::set<int>& pids, int signal) {
  for (int pid : pids) {
    if (pid != ::getpid() && IsAlive(pid)) {
      ::kill(pid, signal);
    }
  }
}

bool AnyAlive(const std::set<int>& pids) {
  for (int pid : pids) {
    if (pid != ::getpid() && IsAlive(pid)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<int64_t> RecordLaunchedProcess(int hostPid, std::u16string_view module,
                                             std::u16string_view commandLine) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  bool done = db->Prepare(
                    "INSERT INTO process(host_pid, module, command_line, started, state) "
                    "VALUES (?, ?, ?, ?, 'running')")
                  .Bind(1, int64_t{hostPid})
                  .Bind(2, WideToMultiByte(module))
                  .Bind(3, WideToMultiByte(commandLine))
                  .Bind(4, static_cast<int64_t>(DeviceNow()))
                  .Run();
  return done ? std::optional<int64_t>(db->LastInsertId()) : std::nullopt;
}

std::vector<ProcessRow> RunningProcesses() {
  std::vector<ProcessRow> rows;
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return rows;
  }
  Statement query = db->Prepare(
      "SELECT pid, host_pid, module, command_line FROM process "
      "WHERE state IN ('running', 'simulated') ORDER BY pid");
  // Ended rows are collected first and updated after the loop, so the table does not change while
  // the query steps through it.
  std::vector<int64_t> ended;
  while (query.Next()) {
    ProcessRow row{query.Int(0), query.IsNull(1) ? 0 : static_cast<int>(query.Int(1)),
                   MultiByteToWide(query.Text(2)), MultiByteToWide(query.Text(3))};
    if (row.hostPid != 0 && !IsAlive(row.hostPid)) {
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
    // A simulated process has no host program, so marking its row is all that ends it.
    if (row.hostPid != 0) {
      ::kill(row.hostPid, SIGKILL);
    }
    std::optional<DbSession> db = OpenDeviceDb();
    return db && MarkEnded(*db, pid);
  }
  return false;
}

void EndAllProcesses() {
  // Both sources are joined because a program may have a row but no state file, or the reverse;
  // the set keeps a pid found in both from being signalled twice.
  std::set<int> pids = StateFilePids();
  std::vector<ProcessRow> rows = RunningProcesses();
  for (const ProcessRow& row : rows) {
    if (row.hostPid != 0) {
      pids.insert(row.hostPid);
    }
  }
  pids.erase(::getpid());  // a test or tool that owns windows on the device stays
  // A polite end first: a program that is ended by a signal may leave its
  // windows and radio rows, which are dropped on sight anyway.
  SignalAll(pids, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kTermGrace;
  while (AnyAlive(pids) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
  // Reaches just those still alive after the grace period of three seconds; the wait above ends
  // early once all are gone.
  SignalAll(pids, SIGKILL);
  if (std::optional<DbSession> db = OpenDeviceDb()) {
    for (const ProcessRow& row : rows) {
      MarkEnded(*db, row.pid);
    }
  }
}

std::optional<int> PollProgram(int hostPid) {
  int status = 0;
  pid_t done;
  // WNOHANG makes this a look, not a wait: 0 means the child still runs. A successful look reaps
  // the child, so its exit code can be fetched once; a later call finds no such child and gets -1.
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
  // Follows the shell's convention for a program ended by a signal: SIGKILL, number 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::optional<std::u16string> FindBusyProcess() {
  std::set<int> seen;
  for (const ProcessRow& row : RunningProcesses()) {
    if (row.hostPid == 0) {
      continue;  // a simulated process never holds the device up
    }
    seen.insert(row.hostPid);
    // The program may have died since its row was read, hence the second look. A program in the
    // table holds the device up in any state but Idle, so one that has not reached its message
    // loop counts as busy.
    if (IsAlive(row.hostPid) && GetProcessState(row.hostPid) != ProcessState::Idle) {
      return row.module;
    }
  }
  for (int pid : StateFilePids()) {
    // Pids from the table are skipped, having been judged by the stricter rule above; a process
    // known by its file alone must report Busy to count.
    if (!seen.contains(pid) && GetProcessState(pid) == ProcessState::Busy) {
      return u"host pid " + MultiByteToWide(std::to_string(pid));
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> WaitDeviceIdle(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Quiet twice in a row: a message may be passing from one process to
  // another between two looks.
  int quietChecks = 0;
  while (true) {
    std::optional<std::u16string> busy = FindBusyProcess();
    if (!busy && ++quietChecks == 2) {
      return std::nullopt;
    }
    if (busy) {
      quietChecks = 0;
      // The deadline is tested only after a busy look. With a timeout of 0 a busy device returns
      // at once, while a quiet one still gets its second look about 5 ms later and returns none.
      if (std::chrono::steady_clock::now() >= deadline) {
        return busy;
      }
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace platform::emulated
