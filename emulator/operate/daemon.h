// The device as a running system: starts the programs whose run-at-time
// requests come due and rings an incoming call on, sleeping in between.
#pragma once

#include <chrono>
#include <filesystem>
#include <ostream>

#include "emulator/operate/ringer.h"
#include "emulator/operate/scheduler.h"

namespace emulator {

class DeviceDaemon {
 public:
  // Becomes the one daemon of the device that this process has opened:
  // takes the lock in run/ and binds the wake-up socket. Throws
  // std::runtime_error when another daemon runs or run/ is unusable.
  explicit DeviceDaemon(const std::filesystem::path& root);
  DeviceDaemon(const DeviceDaemon&) = delete;
  DeviceDaemon& operator=(const DeviceDaemon&) = delete;
  ~DeviceDaemon();

  // Runs until SIGINT or SIGTERM, writing a line to `log` for every start.
  // Requests that fell due while no daemon ran start at once.
  void Run(std::ostream& log);

 private:
  void FireDue(std::ostream& log);
  // Rings when the interval has passed; the time until the next ring, or
  // -1 while no call rings.
  int RingOn();
  void ArmTimer();
  void Drain();

  // A file descriptor that closes itself.
  class Fd {
   public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept;
    ~Fd();
    int get() const { return m_fd; }

   private:
    int m_fd;
  };

  std::filesystem::path m_root;
  // Declared in this order so that the lock is released last.
  Fd m_lock;
  Fd m_socket;
  Fd m_timer;
  Scheduler m_scheduler;
  Ringer m_ringer;
  bool m_retry = false;  // a due request could not be taken
};

}  // namespace emulator
