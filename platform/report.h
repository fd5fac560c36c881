// Problems that keep a program from doing its work, told to whoever runs
// the device.
#pragma once

#include <string_view>

namespace platform {

// One line, prefixed with the program's name, on the program's error output
// (a started program's is the device's program log).
void ReportProblem(std::u16string_view line);

}  // namespace platform
