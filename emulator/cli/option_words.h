// The "--name VALUE" and "--flag" words of the store commands, and the
// numbers options take.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace emulator::cli {

struct OptionWords {
  std::map<std::string, std::string> values;  // by option name, "--" included
  std::set<std::string> flags;
};

// Throws CommandError for a word that is no known option, an option given
// twice, or an option without its value.
OptionWords ParseOptionWords(const std::vector<std::string>& words, size_t first,
                             const std::set<std::string>& valueOptions,
                             const std::set<std::string>& flagOptions);

// A whole decimal number from low to high, nothing around it; throws
// CommandError "'TEXT' is not a number of WHAT (LOW to HIGH)" otherwise.
int64_t ParseCount(const std::string& text, int64_t low, int64_t high, const std::string& what);

// A number of days from 1 to the longest span a clock advance takes.
int ParseDayCount(const std::string& text);

}  // namespace emulator::cli
