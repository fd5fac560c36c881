/*
 * Reads a span as pairs of number and unit, adds them up in seconds and returns 100-nanosecond
 * ticks, or nothing if a pair is malformed or the total is too long.
 */
#include "emulator/operate/duration.h"

#include <cstdint>

namespace emulator {

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kMaxSeconds = uint64_t{kMaxSpanDays} * 86'400;

std::optional<uint64_t> UnitSeconds(char unit) {
  switch (unit) {
    case 's':
      return 1;
    case 'm':
      return 60;
    case 'h':
      return 3'600;
    case 'd':
      return 86'400;
    default:
      return std::nullopt;
  }
}

}  // namespace

// "1h30m" gives 3,600 + 1,800 = 5,400 seconds, or 54,000,000,000 ticks.
std::optional<platform::FileTime> ParseDuration(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  uint64_t seconds = 0;
  size_t i = 0;
  while (i < text.size()) {
    uint64_t number = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      number = number * 10 + static_cast<uint64_t>(text[i] - '0');
      // Checked at each digit, so that neither a long run of digits nor the product with the unit
      // can overflow.
      if (number > kMaxSeconds) {
        return std::nullopt;
      }
    }
    std::optional<uint64_t> unit = i < text.size() ? UnitSeconds(text[i]) : std::nullopt;
    if (digits == 0 || !unit) {
      return std::nullopt;
    }
    ++i;
    seconds += number * *unit;
    if (seconds > kMaxSeconds) {
      return std::nullopt;
    }
  }
  return seconds * kTicksPerSecond;
}

}  // namespace emulator
