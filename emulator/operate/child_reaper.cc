/*
 * Commands share one process-wide mutex and the reaper needs it exclusively, so waitpid(-1) cannot
 * take an exit status a command still waits for.
 */
#include "emulator/operate/child_reaper.h"

#include <sys/wait.h>

#include <cerrno>
#include <mutex>

namespace emulator {

namespace {

std::shared_mutex& ChildrenMutex() {
  static std::shared_mutex mutex;
  return mutex;
}

void ReapAll() {
  int status = 0;
  pid_t done = 0;
  do {
    // Zero means children remain but none has ended.
    done = ::waitpid(-1, &status, WNOHANG);
  } while (done > 0 || (done < 0 && errno == EINTR));
}

}  // namespace

std::shared_lock<std::shared_mutex> HoldChildren() {
  return std::shared_lock(ChildrenMutex());
}

void ReapEndedChildren() {
  std::unique_lock lock(ChildrenMutex(), std::try_to_lock);
  if (lock.owns_lock()) {
    ReapAll();
  }
}

}  // namespace emulator
