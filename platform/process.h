// What a program learns from the device's process launcher.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Called first by a program's main with its arguments. A program that the
// device's launcher started keeps what the launcher passed; one started
// straight from a host shell takes its words from its own arguments, and
// its module path from where the device installs its programs.
void ProgramStarted(int argc, char** argv);

// The program's own device path, e.g. "\Program Files\Kivanta\KivTools.exe".
std::u16string GetModuleFileName();

// The command line as the launcher passed it (without the program path).
std::u16string GetCommandLine();

// Splits a command line as the device runtime does: blanks separate words,
// double quotes group (and are dropped).
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

}  // namespace platform
