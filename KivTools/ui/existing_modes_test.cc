#include "KivTools/ui/existing_modes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiv {
namespace {

std::vector<ExistingMode> Modes(std::initializer_list<int> numbers) {
  std::vector<ExistingMode> modes;
  for (int number : numbers) {
    modes.push_back({number, u""});
  }
  return modes;
}

// Given the existing modes, stepping should visit only them, skip gaps in
// the numbers, reach the highest one and wrap to the first.
TEST(NextExistingModeTest, StepsThroughExistingModesOnly) {
  const struct {
    const char* given;
    std::vector<ExistingMode> modes;
    int after;
    std::optional<int> next;
  } cases[] = {
      {"the next number", Modes({1, 2, 3, 4, 5}), 3, 4},
      {"past the last", Modes({1, 2, 3, 4, 5}), 5, 1},
      {"over a gap", Modes({1, 2, 4}), 2, 4},
      {"the highest after a gap", Modes({1, 2, 4}), 4, 1},
      {"from a vanished mode", Modes({1, 2, 4}), 3, 4},
      {"from a number above all", Modes({2, 6}), 7, 2},
      {"from nothing read", Modes({2, 6}), 0, 2},
      {"no modes", Modes({}), 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(NextExistingMode(c.modes, c.after), c.next);
  }
}

}  // namespace
}  // namespace kiv
