// A raw loopback connection to a test's server, for clients that
// misbehave: they send what they like, stop half-way, or reset.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace kiv::test {

class RawClient {
 public:
  explicit RawClient(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  RawClient(const RawClient&) = delete;
  ~RawClient() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }

  bool connected() const { return m_connected; }
  int fd() const { return m_fd; }
  void EndSending() { ::shutdown(m_fd, SHUT_WR); }
  // Closes with a reset rather than an orderly end: what the server still
  // sends meets a connection that is gone.
  void Reset() {
    linger abort{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(m_fd);
    m_fd = -1;
  }
  bool Send(std::string_view bytes) {
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Reads until the text has come or the server closes; what came.
  std::string ReadUntil(std::string_view text) {
    std::string got;
    char buffer[4096];
    while (got.find(text) == std::string::npos) {
      ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        break;
      }
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  // Whether a byte of the server's has come, without waiting for one.
  bool HasData() {
    char byte;
    return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }
  // True once the server has closed the connection.
  bool WaitForClose() {
    char buffer[256];
    while (true) {
      ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        return true;
      }
    }
  }

 private:
  int m_fd;
  bool m_connected = false;
};

}  // namespace kiv::test
