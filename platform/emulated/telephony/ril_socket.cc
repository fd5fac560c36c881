/*
 * Carries notifications between processes over Unix stream sockets, one short connection per
 * notification. The sender connects to the client's socket, writes a header and the data, then
 * blocks until a one-byte acknowledgement arrives. The listener's own thread takes connections one
 * at a time, hands a complete frame to the delivery callback and acknowledges after the callback
 * has returned. Both sides derive the socket path from the client id, so they meet only under the
 * same device root.
 */
#include "platform/emulated/telephony/ril_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/emulated/ipc/unix_address.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace platform::emulated {

namespace {

namespace fs = std::filesystem;

// Sent as raw bytes in host order, which works because a Unix socket stays on one machine.
struct Header {
  uint32_t code;
  uint32_t size;
};

}  // namespace

std::optional<fs::path> ClientSocketPath(int64_t clientId) {
  std::optional<fs::path> root = DeviceRoot();
  if (!root) {
    return std::nullopt;
  }
  return *root / "run" / ("ril-" + std::to_string(clientId) + ".sock");
}

namespace {

bool ReadAll(int fd, void* data, size_t size) {
  if (size == 0) {
    return true;  // a zero-length receive would wait for data that never comes
  }
  // MSG_WAITALL blocks until the full size is there; a peer that closes early gives a short count,
  // which fails the comparison below.
  ssize_t got;
  do {
    got = ::recv(fd, data, size, MSG_WAITALL);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(size);
}

bool WriteAll(int fd, const void* data, size_t size) {
  CommitBurst();
  return size == 0 || ::send(fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

void Serve(int connection, const RilDelivery& delivery) {
  Header header{};
  // The size is checked before the buffer is allocated, so a header can ask for at most 64 KiB.
  if (!ReadAll(connection, &header, sizeof header) || header.size > kMaxRilData) {
    return;
  }
  std::vector<uint8_t> data(header.size);
  if (!ReadAll(connection, data.data(), data.size())) {
    return;
  }
  // Delivery comes before the acknowledgement, because the sender takes that byte as proof that
  // the notification is queued.
  delivery(header.code, std::move(data));
  char ack = 1;
  WriteAll(connection, &ack, 1);
}

void Listen(int listening, const RilDelivery& delivery) {
  for (;;) {
    int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) {
        continue;
      }
      return;  // shut down
    }
    Serve(connection, delivery);
    ::close(connection);
  }
}

}  // namespace

RilListener::RilListener(int64_t clientId, RilDelivery delivery) {
  std::optional<fs::path> path = ClientSocketPath(clientId);
  sockaddr_un address;
  if (!path || !FillUnixAddress(*path, address)) {
    return;
  }
  std::error_code error;
  fs::create_directories(path->parent_path(), error);
  ::chmod(path->parent_path().c_str(), 0700);
  ::unlink(path->c_str());  // left by a client that died
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return;
  }
  // Set only once the socket is listening; until then m_fd stays -1, which tells the destructor
  // that there is nothing to undo.
  m_path = *path;
  m_fd = fd;
  m_thread = std::thread([fd, delivery = std::move(delivery)] { Listen(fd, delivery); });
}

RilListener::~RilListener() {
  if (m_fd < 0) {
    return;
  }
  ::unlink(m_path.c_str());
  // Wakes the accept with an error, which ends the thread.
  ::shutdown(m_fd, SHUT_RDWR);
  // The descriptor is closed after the join, since the thread uses its number until then.
  m_thread.join();
  ::close(m_fd);
}

RilSendOutcome SendRilNotification(int64_t clientId, uint32_t code, std::span<const uint8_t> data) {
  std::optional<fs::path> path = ClientSocketPath(clientId);
  sockaddr_un address;
  if (!path || !FillUnixAddress(*path, address) || data.size() > kMaxRilData) {
    return RilSendOutcome::Unreachable;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return RilSendOutcome::Unreachable;
  }
  Header header{code, static_cast<uint32_t>(data.size())};
  char ack = 0;
  bool delivered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                   WriteAll(fd, &header, sizeof header) && WriteAll(fd, data.data(), data.size()) &&
                   ReadAll(fd, &ack, 1);
  ::close(fd);
  return delivered ? RilSendOutcome::Delivered : RilSendOutcome::Unreachable;
}

}  // namespace platform::emulated
