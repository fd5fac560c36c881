// The "--name VALUE" and "--flag" words of the store commands.
#pragma once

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

}  // namespace emulator::cli
