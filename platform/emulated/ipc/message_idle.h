// Whether the processes of the device have settled: a process is idle while
// every thread that runs a message loop waits in GetMessage with nothing
// queued and no send is in flight. Each such process keeps its state in
// <device root>/run/<pid>.state ("<start time> I" or "<start time> B").
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform::emulated {

enum class ProcessState { Ended, Idle, Busy };

// In run/: the count of waits for the device to settle under way.
inline constexpr const char* kWaitCountFile = "idle-waits";

// What run/<pid>.state says, Ended once the process has gone.
ProcessState GetProcessState(int hostPid);
struct HostProcess {
  int pid = 0;
  int64_t startTime = -1;
};
// The processes that keep a state file and still run; the files of those
// that have ended are removed on the way.
std::vector<HostProcess> StateFileProcesses();
// True when every process that has a state file has ended or is idle.
bool IsDeviceIdle();
// For a launcher: marks a just-started process busy until its message loop
// takes over, so that a wait does not end before the program reaches it.
void RegisterDeviceProcess(int hostPid);

// For a host process that only visits the device (a test driving dialogs):
// once none of its threads runs a message loop any more, its state file
// goes, so that waits for an idle device stop counting it; a later loop
// writes a new one. A device program instead stays busy until it ends.
void LeaveDeviceActivity();

// For a wait that sleeps until run/ changes (see StateWatch): while one
// lives, every change of a process's state is a write, which wakes the
// wait; otherwise a state changes in place in the file's mapped page, seen
// by every reader at once but with no system call (a handled send changes
// it twice). A change made before the wait counted is there when it looks.
class IdleWaitScope {
 public:
  IdleWaitScope();
  IdleWaitScope(const IdleWaitScope&) = delete;
  IdleWaitScope& operator=(const IdleWaitScope&) = delete;
  ~IdleWaitScope();

 private:
  std::atomic_ref<int64_t>* m_count = nullptr;
};

// Keeps this process busy for its lifetime (a send in flight, a callback).
class BusyScope {
 public:
  BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  ~BusyScope();
};

// Kept by the message queues: a thread that runs a message loop, and whether
// it now waits with nothing to do.
void NoteLoopThreadStarted();
void NoteLoopThreadEnded();
void NoteThreadWaiting(bool waiting);

}  // namespace platform::emulated
