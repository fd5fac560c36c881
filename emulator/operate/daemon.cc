/*
 * Runs one device's event loop: the constructor claims the device and sets up the descriptors and
 * signal handlers, then Run repeats one round until a stop signal. A round empties the
 * descriptors, reaps ended children, starts due requests, rings if it is time, arms the timer and
 * sleeps in poll. Signals, datagrams and the timer only end that sleep; what to do is worked out
 * afresh from the device's state. FireDue sets m_retry, which Run and ArmTimer read, so it must
 * come before them.
 */
#include "emulator/operate/daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "emulator/operate/child_reaper.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/ipc/daemon_poke.h"
#include "platform/emulated/ipc/unix_address.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/emulated/telephony/ril_calls.h"

namespace emulator {

namespace {

namespace fs = std::filesystem;
using platform::FileTime;

// Long sleeps are cut so that a jump of the host's local time (a change of
// summer time) is noticed within the hour.
constexpr int64_t kLongestSleepSeconds = 3600;
constexpr int64_t kTicksPerSecond = 10'000'000;
// A device.db that another process keeps locked is tried again this often.
constexpr int kRetryMs = 1000;

// Signals reach the loop through a pipe, so that nothing else runs in a
// handler.
volatile sig_atomic_t g_stop = 0;
int g_signalPipe[2] = {-1, -1};

// A stop signal sets g_stop, while SIGCHLD only wakes the loop so that it reaps. The pipe does not
// block: a full one drops the byte, which costs nothing because it is readable already. errno is
// put back because the handler may land between a failed call and the code that reads its errno.
void OnSignal(int signal) {
  int saved = errno;
  if (signal != SIGCHLD) {
    g_stop = 1;
  }
  char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

// The pipe is made once per process and must exist before the handlers that write to it.
// SA_NOCLDSTOP keeps a merely stopped child from waking the loop.
void InstallSignals() {
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  g_stop = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGCHLD}) {
    ::sigaction(signal, &action, nullptr);
  }
}

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The file is opened without truncation because a process that finds the lock taken reads the
// holder's pid from it. The lock lasts as long as the returned descriptor, which the caller owns;
// close-on-exec keeps started programs from holding it after the daemon ends.
int TakeLock(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error(Errno(file.string()));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char pid[32] = {};
    [[maybe_unused]] ssize_t got = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    std::string holder = pid[0] != '\0' ? " (pid " + std::string(pid) + ")" : "";
    throw std::runtime_error("a daemon already runs for this device" + holder);
  }
  std::string self = std::to_string(::getpid());
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, self.data(), self.size(), 0) < 0) {
    ::close(fd);
    throw std::runtime_error(Errno(file.string()));
  }
  return fd;
}

// A socket file left by a daemon that was killed is replaced: holding the
// lock proves that no daemon uses it.
int BindSocket(const fs::path& path) {
  sockaddr_un address{};
  if (!platform::emulated::FillUnixAddress(path, address)) {
    throw std::runtime_error(path.string() + ": the device folder's path is too long for a socket");
  }
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The text is built before close, which may change errno.
    std::string error = Errno(path.string());
    if (fd >= 0) {
      ::close(fd);
    }
    throw std::runtime_error(error);
  }
  return fd;
}

// Needs a non-blocking descriptor: the loop ends when read finds nothing left and fails.
void DrainFd(int fd) {
  char buffer[256];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

// The swap hands the old descriptor to the temporary, whose destructor closes it.
DeviceDaemon::Fd& DeviceDaemon::Fd::operator=(Fd&& other) noexcept {
  std::swap(m_fd, other.m_fd);
  return *this;
}

DeviceDaemon::Fd::~Fd() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

// The lock comes before the socket, since BindSocket deletes whatever socket file it finds. If a
// step throws, the members close what they hold but the destructor body does not run, so a refused
// second daemon leaves the running one's socket file in place.
DeviceDaemon::DeviceDaemon(const fs::path& root) : m_root(root) {
  fs::path run = root / "run";
  // The error is not checked: without the folder, opening the lock file fails and reports it.
  std::error_code error;
  fs::create_directories(run, error);
  m_lock = Fd(TakeLock(run / "kivdevice.lock"));
  m_socket = Fd(BindSocket(platform::emulated::DaemonSocketPath(root)));
  m_timer = Fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
  if (m_timer.get() < 0) {
    throw std::runtime_error(Errno("timerfd"));
  }
  InstallSignals();
}

DeviceDaemon::~DeviceDaemon() {
  // The lock is still held here: no new daemon can have bound the socket.
  ::unlink(platform::emulated::DaemonSocketPath(m_root).c_str());
}

void DeviceDaemon::Run(std::ostream& log) {
  log << "kivdevice: device " << m_root.string() << " runs (pid " << ::getpid()
      << "); Ctrl-C stops it" << std::endl;
  while (g_stop == 0) {
    // Draining comes before the work: an event that arrives later leaves its descriptor readable,
    // and poll returns at once instead of sleeping through it.
    Drain();
    m_scheduler.ReapStarted();
    ReapEndedChildren();
    FireDue(log);
    int wait = RingOn();
    if (m_retry) {
      wait = wait < 0 ? kRetryMs : std::min(wait, kRetryMs);
    }
    ArmTimer();
    pollfd fds[] = {
        {g_signalPipe[0], POLLIN, 0}, {m_socket.get(), POLLIN, 0}, {m_timer.get(), POLLIN, 0}};
    if (g_stop == 0) {
      ::poll(fds, 3, wait);
    }
  }
  m_scheduler.ReapStarted();
  log << "kivdevice: device " << m_root.string() << " stopped" << std::endl;
}

void DeviceDaemon::FireDue(std::ostream& log) {
  using platform::emulated::FormatDeviceTime;
  m_retry = false;
  while (g_stop == 0) {
    std::optional<Scheduler::Due> due = m_scheduler.NextDue(platform::emulated::DeviceNow());
    if (!due) {
      return;
    }
    // Taken before the start: if the request could not be removed, starting its program would
    // leave it pending, to be started again.
    platform::emulated::TakeResult taken = m_scheduler.Take(due->request);
    if (taken == platform::emulated::TakeResult::Failed) {
      log << FormatDeviceTime(platform::emulated::DeviceNow()) << " cannot take the request of "
          << platform::WideToMultiByte(due->request.path)
          << ": device.db cannot be written; trying again" << std::endl;
      m_retry = true;
      return;
    }
    if (taken == platform::emulated::TakeResult::Changed) {
      continue;
    }
    FiredRequest fired = m_scheduler.Start(due->request);
    std::string path = platform::WideToMultiByte(fired.request.path);
    if (fired.hostPid < 0) {
      log << FormatDeviceTime(fired.firedAt) << " cannot start " << path << ": " << fired.error
          << std::endl;
    } else {
      log << FormatDeviceTime(fired.firedAt) << " started " << path << " AppRunAtTime (due "
          << FormatDeviceTime(fired.request.time) << ")" << std::endl;
    }
  }
}

int DeviceDaemon::RingOn() {
  using namespace platform::emulated;
  auto now = std::chrono::steady_clock::now();
  bool incoming = CurrentCallState() == CallState::Incoming;
  if (m_ringer.ShouldRing(incoming, incoming ? ReadMetaNumber(kMetaRings, 0) : 0, now)) {
    InjectRing();
    // The count is read again after the ring; with the old one ShouldRing would take this ring for
    // one from elsewhere.
    m_ringer.Rang(ReadMetaNumber(kMetaRings, 0), now);
  }
  return m_ringer.WaitMs(now);
}

void DeviceDaemon::ArmTimer() {
  itimerspec spec{};  // all zero: disarmed
  std::optional<FileTime> next = m_scheduler.NextTime();
  platform::emulated::ClockState clock = platform::emulated::GetClockState();
  // A frozen clock moves only by a command, which pokes the daemon; a
  // request that could not be taken is tried again by the poll's timeout.
  if (next && !clock.frozen && !m_retry) {
    FileTime now = platform::emulated::DeviceNow();
    int64_t ticks = *next > now ? static_cast<int64_t>(*next - now) : 0;
    ticks = std::min(ticks, kLongestSleepSeconds * kTicksPerSecond);
    timespec host{};
    ::clock_gettime(CLOCK_REALTIME, &host);
    // One tick is 100 ns, and the nanoseconds may carry: with tv_nsec 700,000,000 and 15,000,000
    // ticks (1.5 s), nanos is 1,200,000,000, giving two more seconds and tv_nsec 200,000,000.
    int64_t nanos = host.tv_nsec + (ticks % kTicksPerSecond) * 100;
    spec.it_value.tv_sec = host.tv_sec + ticks / kTicksPerSecond + nanos / 1'000'000'000;
    spec.it_value.tv_nsec = nanos % 1'000'000'000;
  }
  ::timerfd_settime(m_timer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void DeviceDaemon::Drain() {
  DrainFd(g_signalPipe[0]);
  DrainFd(m_socket.get());
  uint64_t expirations = 0;
  // ECANCELED after a change of the host clock: the next arming recomputes.
  [[maybe_unused]] ssize_t got = ::read(m_timer.get(), &expirations, sizeof expirations);
}

}  // namespace emulator
