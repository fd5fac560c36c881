// Wakes a wait for the device to settle when it may have: a process wrote
// its state file in run/, or a process that was busy has ended.
#pragma once

#include <chrono>
#include <filesystem>

namespace platform::emulated {

class StateWatch {
 public:
  explicit StateWatch(const std::filesystem::path& runFolder);
  StateWatch(const StateWatch&) = delete;
  StateWatch& operator=(const StateWatch&) = delete;
  ~StateWatch();

  // False where the folder cannot be watched: the caller must poll.
  bool Active() const { return m_fd >= 0; }
  // True once the folder went away: the watch sees nothing any more.
  bool Lost() const { return m_lost; }
  // Forgets what has been seen so far; true when anything changed since the
  // last call.
  bool TakeChanges();
  // Returns on a change in the folder, the end of hostPid (0: none) or the
  // time-out, whichever comes first.
  void Wait(int hostPid, std::chrono::milliseconds timeout) const;

 private:
  int m_fd = -1;
  bool m_lost = false;
};

// The calling thread's watch of runFolder, kept from one wait to the next:
// closing a watch waits for the kernel's grace period, 10 ms and more, as
// long as a whole switch takes. Changes from before the call are forgotten.
// Null where the folder cannot be watched.
StateWatch* ThreadStateWatch(const std::filesystem::path& runFolder);

}  // namespace platform::emulated
