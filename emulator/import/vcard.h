// vCard files (2.1, 3.0 and 4.0) read into their cards and properties:
// folded lines, quoted-printable, character sets, grouped properties and
// the parameter forms of each version. Nested cards (AGENT) are left out.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emulator {

// A file that cannot be read at all; the message is one line.
class VCardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VCardProperty {
  std::string group;  // "item1" of "item1.TEL", else empty
  std::string name;   // upper case: "TEL"
  // Upper-case names; bare 2.1 parameters (TEL;CELL) become TYPE, and
  // lists (TYPE=cell,voice) one pair per item. TYPE values upper case.
  std::vector<std::pair<std::string, std::string>> params;
  // Decoded (quoted-printable, character set) to UTF-8; escapes of the
  // text (\, \; \n) are left in, since structured values split on them.
  std::string value;

  bool HasType(std::string_view type) const;
  bool HasParam(std::string_view name) const;
};

struct VCard {
  int line = 0;  // where BEGIN:VCARD stands
  std::vector<VCardProperty> properties;
  int nestedCards = 0;  // AGENT cards inside this one, not read

  // The first property of that name, or null.
  const VCardProperty* Find(std::string_view name) const;
};

// Throws VCardError for a file without cards, with something else before
// the first card, or whose last card is never closed.
std::vector<VCard> ParseVCards(std::string_view bytes);

// A text value's escapes resolved: "\," "\;" "\\" and "\n" (a blank).
std::string UnescapeText(std::string_view value);
// A structured value (N) split at its unescaped ";", each part unescaped;
// the items of a part's list (unescaped ",") are joined by a blank.
std::vector<std::string> SplitComponents(std::string_view value);

}  // namespace emulator
