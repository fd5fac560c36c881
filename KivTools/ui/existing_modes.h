// The modes a window offers: those whose file opens, with their names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kiv {

struct ExistingMode {
  int number = 0;
  std::u16string name;  // "Mode Name"; may be empty
};

// Modes 1 to 7 whose file opens, in number order.
std::vector<ExistingMode> ReadExistingModes();

// The existing mode after the given number, wrapping to the first; none
// when no mode exists.
std::optional<int> NextExistingMode(const std::vector<ExistingMode>& modes, int after);

// Whether the mode's file still opens.
bool ModeFileExists(int mode);

}  // namespace kiv
