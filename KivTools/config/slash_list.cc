/*
 * Cuts a slash-ended list into its entries, and blanks the separators in text meant for one.
 */
#include "KivTools/config/slash_list.h"

namespace kiv {

std::vector<std::u16string> SlashListEntries(std::u16string_view list) {
  std::vector<std::u16string> entries;
  // One entry goes per pass: "a//b/" gives "a", "" and "b".
  for (size_t end = list.find(u'/'); end != std::u16string_view::npos; end = list.find(u'/')) {
    entries.emplace_back(list.substr(0, end));
    list.remove_prefix(end + 1);
  }
  return entries;
}

std::u16string SlashListSafe(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'/' || c == u'>' || c == u'<') {
      c = u' ';
    }
  }
  return text;
}

}  // namespace kiv
