/*
 * Finds, replaces and empties a code directly in the text of the mode file, because a lookup that
 * stops at the first ">" would cut some codes short. FindCode does the locating for the three
 * public functions and yields a position that holds only until the text changes.
 */
#include "KivTools/ui/settings/masked_code.h"

#include <optional>

#include "common/text.h"

namespace kiv::settings {

namespace {

constexpr size_t npos = std::u16string::npos;

struct StoredCode {
  size_t start = 0;
  size_t length = 0;
};

// Where the value of codeKey lies: its stored length when the entry's ">"
// follows right after it, else up to the first ">" as any value.
std::optional<StoredCode> FindCode(const ConfigFile& mode, std::u16string_view lengthKey,
                                   std::u16string_view codeKey) {
  const std::u16string& text = mode.Text();
  // The " :" after the key keeps a longer key with the same beginning from matching.
  size_t match = text.find(Format(u"<%s :", {codeKey}));
  if (match == npos) {
    return std::nullopt;
  }
  // Skips the colon and the space after it; in "<Sim Code : 1234>" the code starts at the 1.
  size_t start = text.find(u':', match) + 2;
  size_t close = text.find(u'>', match);
  if (close == npos || close < start) {
    return std::nullopt;
  }
  const int stored = ReadsAs(mode.GetValue(lengthKey));
  if (stored > 0) {
    size_t end = start + static_cast<size_t>(stored);
    size_t lineEnd = text.find(u'\n', start);
    // With length 4, "1>34" is taken whole since a ">" follows it. The line check stops an
    // outdated length from reaching the ">" of a later entry.
    if (end < text.size() && text[end] == u'>' && (lineEnd == npos || end < lineEnd)) {
      return StoredCode{start, static_cast<size_t>(stored)};
    }
  }
  return StoredCode{start, close - start};
}

}  // namespace

std::u16string ReadStoredCode(const ConfigFile& mode, std::u16string_view lengthKey,
                              std::u16string_view codeKey) {
  std::optional<StoredCode> code = FindCode(mode, lengthKey, codeKey);
  return code ? mode.Text().substr(code->start, code->length) : std::u16string();
}

void StoreMaskedCode(ConfigFile& mode, std::u16string_view lengthKey, std::u16string_view codeKey,
                     std::u16string_view masked) {
  // The old code is measured before its length is overwritten. With 2 stored over 4, "1>34" would
  // measure as "1" and leave ">34" behind.
  std::optional<StoredCode> old = FindCode(mode, lengthKey, codeKey);
  mode.SetValue(lengthKey, ToText(static_cast<int>(masked.size())));
  if (!old) {
    mode.SetValue(codeKey, masked);
    return;
  }
  // Setting the length may have inserted a line above the code.
  size_t start = FindCode(mode, lengthKey, codeKey)->start;
  mode.Replace(start, old->length, masked);
}

void ClearMaskedCode(ConfigFile& mode, std::u16string_view lengthKey, std::u16string_view codeKey) {
  if (std::optional<StoredCode> old = FindCode(mode, lengthKey, codeKey)) {
    mode.Replace(old->start, old->length, u"");
  } else {
    mode.SetValue(codeKey, u"");
  }
}

}  // namespace kiv::settings
