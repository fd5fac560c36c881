#include "emulator/web/request_guard.h"

#include <gtest/gtest.h>

namespace emulator::web {
namespace {

struct AddressCase {
  const char* text;
  std::optional<std::string> host;
  int port;
};

// Given listen addresses, we should take only loopback ones with a port.
TEST(ParseListenAddressTest, AcceptsOnlyLoopback) {
  const AddressCase cases[] = {
      {"127.0.0.1:8240", "127.0.0.1", 8240},
      {"localhost:0", "localhost", 0},
      {"[::1]:9000", "::1", 9000},
      {"0.0.0.0:8240", std::nullopt, 0},
      {"192.168.1.5:8240", std::nullopt, 0},
      {"127.0.0.1", std::nullopt, 0},
      {"127.0.0.1:", std::nullopt, 0},
      {"127.0.0.1:65536", std::nullopt, 0},
      {"127.0.0.1:80x", std::nullopt, 0},
      {"example.com:80", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const AddressCase& c : cases) {
    std::optional<ListenAddress> address = ParseListenAddress(c.text);
    ASSERT_EQ(address.has_value(), c.host.has_value()) << c.text;
    if (address) {
      EXPECT_EQ(address->host, *c.host) << c.text;
      EXPECT_EQ(address->port, c.port) << c.text;
    }
  }
}

// Given two tokens, each should be 32 hex digits and they should differ.
TEST(NewTokenTest, GivesFreshRandomTokens) {
  std::string a = NewToken();
  std::string b = NewToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

struct GuardCase {
  const char* host;
  const char* origin;
  const char* token;
  Verdict verdict;
};

// Given requests with every mix of Host, Origin and token, only those of
// this server's own page with the right token should pass.
TEST(RequestGuardTest, LetsOnlyTheOwnPageWithTheTokenIn) {
  RequestGuard guard("0123456789abcdef0123456789abcdef", 8240);
  const GuardCase cases[] = {
      {"127.0.0.1:8240", "", "0123456789abcdef0123456789abcdef", Verdict::Allowed},
      {"localhost:8240", "http://localhost:8240", "0123456789abcdef0123456789abcdef",
       Verdict::Allowed},
      {"[::1]:8240", "http://127.0.0.1:8240", "0123456789abcdef0123456789abcdef", Verdict::Allowed},
      {"127.0.0.1:8240", "", "", Verdict::WrongToken},
      {"127.0.0.1:8240", "", "0123456789abcdef0123456789abcde", Verdict::WrongToken},
      {"127.0.0.1:8240", "", "0123456789abcdef0123456789abcdef0", Verdict::WrongToken},
      {"127.0.0.1:8240", "", "x123456789abcdef0123456789abcdef", Verdict::WrongToken},
      {"evil.example:8240", "", "0123456789abcdef0123456789abcdef", Verdict::WrongHost},
      {"127.0.0.1:8241", "", "0123456789abcdef0123456789abcdef", Verdict::WrongHost},
      {"", "", "0123456789abcdef0123456789abcdef", Verdict::WrongHost},
      {"127.0.0.1:8240", "http://evil.example", "0123456789abcdef0123456789abcdef",
       Verdict::WrongOrigin},
      {"127.0.0.1:8240", "https://127.0.0.1:8240", "0123456789abcdef0123456789abcdef",
       Verdict::WrongOrigin},
      {"127.0.0.1:8240", "null", "0123456789abcdef0123456789abcdef", Verdict::WrongOrigin},
  };
  for (const GuardCase& c : cases) {
    EXPECT_EQ(guard.Check({c.host, c.origin, c.token}), c.verdict)
        << c.host << " " << c.origin << " " << c.token;
  }
}

// Given no token at all on the server's side, nothing should pass.
TEST(RequestGuardTest, RefusesEverythingWithoutAToken) {
  RequestGuard guard("", 8240);
  EXPECT_EQ(guard.Check({"127.0.0.1:8240", "", ""}), Verdict::WrongToken);
}

}  // namespace
}  // namespace emulator::web
