/*
 * One pass over the characters builds a word at a time; inWord, not the word's length, decides
 * whether there is one to store.
 */
#include "platform/process.h"

namespace platform {

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) {
  std::vector<std::u16string> words;
  std::u16string word;
  bool inWord = false;
  bool quoted = false;
  for (char16_t c : commandLine) {
    if (c == u'"') {
      quoted = !quoted;
      inWord = true;  // "" is an empty word
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (inWord) {
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
      }
    } else {
      word += c;
      inWord = true;
    }
  }
  // No blank follows the last word, and an unclosed quote also ends here.
  if (inWord) {
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace platform
