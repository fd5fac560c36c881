/*
 * Wakes a device's daemon with a one-byte datagram, and returns quietly when there is no device
 * root, no usable address or no socket.
 */
#include "platform/emulated/ipc/daemon_poke.h"

#include <sys/socket.h>
#include <unistd.h>

#include "platform/emulated/ipc/unix_address.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace platform::emulated {

std::filesystem::path DaemonSocketPath(const std::filesystem::path& root) {
  return root / "run" / "kivdevice.sock";
}

void PokeDaemon() {
  std::optional<std::filesystem::path> root = DeviceRoot();
  sockaddr_un address{};
  if (!root || !FillUnixAddress(DaemonSocketPath(std::filesystem::absolute(*root)), address)) {
    return;
  }
  // Non-blocking, so a full receive queue makes sendto fail at once where it would otherwise hold
  // up the caller.
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return;
  }
  // No daemon, or a full queue that will wake it anyway: nothing to do.
  CommitBurst();
  char poke = 'p';
  ::sendto(fd, &poke, 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
}

}  // namespace platform::emulated
