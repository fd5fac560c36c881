/*
 * Parses the option words and numbers of commands, throwing a CommandError at the first word that
 * does not fit. ParseOptionWords sorts words into values and flags by the two sets its caller
 * passes; ParseDayCount is ParseCount with fixed bounds.
 */
#include "emulator/cli/option_words.h"

#include "emulator/cli/command.h"
#include "emulator/operate/duration.h"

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
    // The next word is taken whatever it looks like: "--first --last" stores "--last" as the value
    // of "--first".
    parsed.values[word] = words[++i];
  }
  return parsed;
}

int64_t ParseCount(const std::string& text, int64_t low, int64_t high, const std::string& what) {
  // The length limit counts leading zeros: with a high of 30, "07" is 7 but "007" is refused.
  const bool digits = !text.empty() && text.size() <= std::to_string(high).size() &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  // Text that is not a plain number becomes low - 1, so the range check below refuses it with the
  // same message.
  const int64_t count = digits ? std::stoll(text) : low - 1;
  if (count < low || count > high) {
    throw CommandError("'" + text + "' is not a number of " + what + " (" + std::to_string(low) +
                       " to " + std::to_string(high) + ")");
  }
  return count;
}

int ParseDayCount(const std::string& text) {
  return static_cast<int>(ParseCount(text, 1, kMaxSpanDays, "days"));
}

}  // namespace emulator::cli
