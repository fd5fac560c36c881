#include "platform/emulated/ipc/daemon_poke.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/ipc/unix_address.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/run_at_time.h"
#include "tests/support/test_device.h"

namespace platform::emulated {
namespace {

// Stands in for the daemon: the socket it listens on.
class Listener {
 public:
  explicit Listener(const std::filesystem::path& path) : m_path(path) {
    sockaddr_un address{};
    FillUnixAddress(path, address);
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    ::close(m_fd);
    ::unlink(m_path.c_str());
  }
  bool bound() const { return m_bound; }
  // The pokes that arrived, without waiting.
  int Pokes() const {
    int count = 0;
    char byte = 0;
    pollfd fd{m_fd, POLLIN, 0};
    while (::poll(&fd, 1, 0) == 1 && ::recv(m_fd, &byte, 1, 0) == 1) {
      ++count;
    }
    return count;
  }

 private:
  std::filesystem::path m_path;
  int m_fd = -1;
  bool m_bound = false;
};

// Given a daemon listening, every change of what is due should poke it
// once: a run-at-time request, a clock change, an incoming call and a ring.
TEST(DaemonPokeTest, ChangesOfWhatIsDuePokeTheDaemon) {
  kiv::test::TestDevice device;
  Listener daemon(DaemonSocketPath(device.root()));
  ASSERT_TRUE(daemon.bound());
  EXPECT_EQ(daemon.Pokes(), 0);
  struct Change {
    const char* name;
    bool (*make)();
  };
  const Change changes[] = {
      {"request",
       [] {
         return CeRunAppAtTime(u"\\Windows\\a.exe", SystemTime{2026, 12, 0, 16, 9, 0, 5, 0});
       }},
      {"cancel", [] { return CeRunAppAtTime(u"\\Windows\\a.exe", std::nullopt); }},
      {"clock set",
       [] {
         return SetClockFrozen(SystemTime{2026, 12, 0, 16, 9, 0, 0, 0});
       }},
      {"clock offset", [] { return SetClockOffset(1000); }},
      {"incoming call", [] { return InjectIncomingCall(u"0612345678"); }},
      {"ring", [] { return InjectRing(); }},
  };
  for (const Change& change : changes) {
    ASSERT_TRUE(change.make()) << change.name;
    EXPECT_EQ(daemon.Pokes(), 1) << change.name;
  }
}

// Given no daemon, a poke should neither block nor fail the change.
TEST(DaemonPokeTest, WithoutADaemonNothingWaits) {
  kiv::test::TestDevice device;
  PokeDaemon();
  EXPECT_TRUE(CeRunAppAtTime(u"\\Windows\\a.exe", SystemTime{2026, 12, 0, 16, 9, 0, 5, 0}));
}

}  // namespace
}  // namespace platform::emulated
