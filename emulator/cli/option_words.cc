/*
 * Sorts a command's words, from index `first` on, into options with a value and bare flags, in one
 * pass that stops at the first mistake. A value option takes the next word as it stands: with
 * --title as a value option and --all as a flag, "--title --all" stores "--all" as the title and
 * sets no flag.
 */
#include "emulator/cli/option_words.h"

#include "emulator/cli/command.h"

namespace emulator::cli {

OptionWords ParseOptionWords(const std::vector<std::string>& words, size_t first,
                             const std::set<std::string>& valueOptions,
                             const std::set<std::string>& flagOptions) {
  OptionWords parsed;
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& word = words[i];
    bool isValue = valueOptions.contains(word);
    if (!isValue && !flagOptions.contains(word)) {
      throw CommandError("unknown option '" + word + "'");
    }
    // Checked before the value is read, so a repeat is refused even if both values agree.
    if (parsed.values.contains(word) || parsed.flags.contains(word)) {
      throw CommandError("option " + word + " given twice");
    }
    if (!isValue) {
      parsed.flags.insert(word);
      continue;
    }
    if (i + 1 == words.size()) {
      throw CommandError("option " + word + " needs a value");
    }
    parsed.values[word] = words[++i];
  }
  return parsed;
}

}  // namespace emulator::cli
