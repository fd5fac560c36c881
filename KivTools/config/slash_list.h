// Values that hold a list of entries, each ended by "/" (number lists,
// switch times, calendar rules, cells).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// The entries of such a value; text after the last "/" is no entry.
std::vector<std::u16string> SlashListEntries(std::u16string_view list);

// "/" ends an entry, ">" the whole value and "<" would begin an entry that
// is read before the real one: text holding them would break the entries,
// so they become blanks.
std::u16string SlashListSafe(std::u16string text);

}  // namespace kiv
