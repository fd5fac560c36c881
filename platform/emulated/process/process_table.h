// The process table of device.db seen from its operator: which processes
// run, whether they have settled, and ending them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::emulated {

struct ProcessRow {
  int64_t pid = 0;         // the device's process id (row of the table)
  int hostPid = 0;         // 0 for a simulated process
  int64_t hostStart = -1;  // the host process's start time, which makes its pid its own
  std::u16string module;   // device path
  std::u16string commandLine;
};

// A row for a program that a launcher started directly; its id. The caller
// has not reaped hostPid yet, so its start time is still the program's.
// journalSeq is the newest journal entry before it started (Launch has it).
std::optional<int64_t> RecordLaunchedProcess(int hostPid, int64_t journalSeq,
                                             std::u16string_view module,
                                             std::u16string_view commandLine);
// A row for a simulated process (no host program behind it).
std::optional<int64_t> RecordSimulatedProcess(std::u16string_view module,
                                              std::u16string_view commandLine);

// Rows of processes that still run, oldest first; rows of ended programs are
// marked ended on the way. A host program runs only while its pid has the
// start time recorded with it.
std::vector<ProcessRow> RunningProcesses();

// Marks a row ended and stops its program; false when it does not run.
bool EndProcess(int64_t pid);
// Ends every process of the device, also those that only own windows.
void EndAllProcesses();

// A launched program's exit code once it has ended; none while it runs.
std::optional<int> PollProgram(int hostPid);

// Waits until no process is busy (running outside a message loop, a queue
// not empty, a send in flight) while no process changes its state; when the
// time runs out, the last busy one: its module path, or "host pid N" for one
// outside the table.
std::optional<std::u16string> WaitDeviceIdle(std::chrono::milliseconds timeout);

}  // namespace platform::emulated
