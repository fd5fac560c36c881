// A lock shared by every process and thread of the device under one name,
// held from construction to destruction; it nests on one thread. It is
// advisory: only those that take it wait for each other.
//
// A holder may send messages to a thread that waits for the lock: while it
// waits, that thread still answers the messages sent to it, so the holder
// never waits for a thread that waits for it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class LockWait { UntilFree, Never };

class NamedLock {
 public:
  // name: a device path that stands for what the lock guards, in any case.
  // With LockWait::Never a lock that another holds is not taken (Taken()
  // says so) and nothing waits.
  explicit NamedLock(std::u16string_view name, LockWait wait = LockWait::UntilFree);
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();

  bool Taken() const { return m_taken; }

 private:
  std::u16string m_key;
  int m_fd = -1;  // the held lock; -1 when nested, or without a device
  bool m_taken = true;
};

}  // namespace platform
