/*
 * Puts the limits on the calling process through setrlimit. The handler for SIGXCPU is installed
 * before the processor limit is lowered, so that reaching the limit ends in a message and exit
 * code 1.
 */
#include "emulator/import/import_limits.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

namespace emulator {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif
#else
constexpr bool kShadowMemory = false;
#endif

void OnCpuLimit(int) {
  static constexpr char kLine[] = "kivdevice: ";
  // Uses write and _exit alone, which a signal handler may call; stdio could deadlock on a lock
  // held by the interrupted code.
  [[maybe_unused]] ssize_t a = ::write(2, kLine, sizeof kLine - 1);
  [[maybe_unused]] ssize_t b = ::write(2, kImportTimeMessage, std::strlen(kImportTimeMessage));
  [[maybe_unused]] ssize_t c = ::write(2, "\n", 1);
  ::_exit(1);
}

void Lower(int resource, rlim_t value) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) {
    return;
  }
  // The hard limit stays above the soft one so that the signal comes first.
  rlim_t hard = resource == RLIMIT_CPU ? value + 5 : value;
  // A stricter hard limit stays as it is, since raising one takes privileges.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < hard) {
    return;
  }
  limit.rlim_cur = value;
  limit.rlim_max = hard;
  ::setrlimit(resource, &limit);
}

}  // namespace

void LimitImportProcess() {
  struct sigaction action {};
  action.sa_handler = OnCpuLimit;
  ::sigaction(SIGXCPU, &action, nullptr);
  Lower(RLIMIT_CPU, kImportCpuSeconds);
  if (!kShadowMemory) {
    Lower(RLIMIT_AS, kImportMemoryBytes);
  }
}

}  // namespace emulator
