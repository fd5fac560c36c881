#include "emulator/operate/duration.h"

#include <gtest/gtest.h>

namespace emulator {
namespace {

constexpr platform::FileTime kSecond = 10'000'000;

struct DurationCase {
  const char* text;
  std::optional<platform::FileTime> ticks;
};

// Given spans as an operator writes them, we should read the units s, m, h
// and d, also joined, and refuse anything else or more than a year.
TEST(ParseDurationTest, ReadsSpansAndRefusesTheRest) {
  const DurationCase cases[] = {
      {"90s", 90 * kSecond},
      {"25m", 25 * 60 * kSecond},
      {"2h", 2 * 3600 * kSecond},
      {"3d", 3 * 86400 * kSecond},
      {"1h30m", 90 * 60 * kSecond},
      {"0s", 0},
      {"366d", 366 * 86400 * kSecond},
      {"", std::nullopt},
      {"90", std::nullopt},
      {"h", std::nullopt},
      {"2x", std::nullopt},
      {"-2h", std::nullopt},
      {"2 h", std::nullopt},
      {"2H", std::nullopt},
      {"1.5h", std::nullopt},
      {"367d", std::nullopt},
      {"365d24h1s", std::nullopt},
      {"99999999999999999999s", std::nullopt},
  };
  for (const DurationCase& c : cases) {
    EXPECT_EQ(ParseDuration(c.text), c.ticks) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace emulator
