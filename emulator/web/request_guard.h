// Who may talk to the web screen: only a page of this server on loopback,
// holding the token printed at start. A page of another site (a different
// Origin) or a name that merely resolves to loopback (a different Host, as
// in DNS rebinding) is refused even when it guessed the token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace emulator::web {

// Where the server listens; only loopback addresses are accepted.
struct ListenAddress {
  std::string host;  // "127.0.0.1", "::1" or "localhost"
  int port = 0;      // 0: any free port
};

// "127.0.0.1:8240", "localhost:8240", "[::1]:8240"; none for anything else.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// 32 hexadecimal digits from the system's random source.
std::string NewToken();

struct RequestFacts {
  std::string_view host;    // the Host header
  std::string_view origin;  // the Origin header, empty when absent
  std::string_view token;   // from the X-Kiv-Token header or the token query
};

enum class Verdict { Allowed, WrongHost, WrongOrigin, WrongToken };

class RequestGuard {
 public:
  RequestGuard(std::string token, int port);

  Verdict Check(const RequestFacts& facts) const;
  const std::string& token() const { return m_token; }

 private:
  bool IsOwnHost(std::string_view host) const;

  std::string m_token;
  int m_port;
};

}  // namespace emulator::web
