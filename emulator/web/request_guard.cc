/*
 * Limits the server to loopback addresses, makes its token and judges requests by their Host,
 * Origin and token. Check tests them in that order and returns the first failure. The guard
 * compares Host and Origin with its own port, so it needs the port really bound, not a requested
 * 0.
 */
#include "emulator/web/request_guard.h"

#include <charconv>
#include <fstream>

namespace emulator::web {

namespace {

std::optional<int> ParsePort(std::string_view text) {
  int port = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that is no digit, so "80x" is refused by its end,
  // empty text by the error and "-1" by the range.
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

// Compares without stopping at the first difference, so that the time taken
// tells nothing of how much of a guess was right.
bool SameSecret(std::string_view a, std::string_view b) {
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    // Past the end of b the byte is compared with 0; the unequal sizes have already decided the
    // result.
    difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  }
  return difference == 0;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  // The last colon separates the port: "[::1]:9000" gives "[::1]" and 9000.
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon);
  std::optional<int> port = ParsePort(text.substr(colon + 1));
  if (!port) {
    return std::nullopt;
  }
  if (host == "[::1]") {
    host = "::1";
  }
  if (host != "127.0.0.1" && host != "::1" && host != "localhost") {
    return std::nullopt;
  }
  return ListenAddress{std::string(host), *port};
}

std::string NewToken() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16] = {};
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  if (!random) {
    return {};  // no token: the server refuses to start
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

RequestGuard::RequestGuard(std::string token, int port) : m_token(std::move(token)), m_port(port) {}

bool RequestGuard::IsOwnHost(std::string_view host) const {
  const std::string port = ":" + std::to_string(m_port);
  for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host == std::string(name) + port) {
      return true;
    }
  }
  return false;
}

Verdict RequestGuard::Check(const RequestFacts& facts) const {
  if (!IsOwnHost(facts.host)) {
    return Verdict::WrongHost;
  }
  // An absent Origin passes on to the token test, but "null" lacks the scheme and is refused.
  if (!facts.origin.empty()) {
    constexpr std::string_view kScheme = "http://";
    if (!facts.origin.starts_with(kScheme) || !IsOwnHost(facts.origin.substr(kScheme.size()))) {
      return Verdict::WrongOrigin;
    }
  }
  // Without the first test an empty guess would match an empty token.
  if (m_token.empty() || !SameSecret(facts.token, m_token)) {
    return Verdict::WrongToken;
  }
  return Verdict::Allowed;
}

}  // namespace emulator::web
