// The restriction texts the emulated Pocket Outlook store understands:
// clauses "[Property] op \"value\"" joined by AND.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pocket_outlook.h"

namespace platform::emulated {

// A parsed restriction that tells whether a record passes it.
class PoomRestriction {
 public:
  // None for a text the store does not understand.
  static std::optional<PoomRestriction> Parse(std::u16string_view text);

  bool Passes(const PoomRecord& record) const;

 private:
  enum class Property { Start, End, Categories, Subject };
  enum class Operator { AtLeast, AtMost, Above, Below, Equal, NotEqual };
  struct Clause {
    Property property = Property::Start;
    Operator op = Operator::Equal;
    int64_t milliseconds = 0;  // dates
    std::u16string text;       // texts
  };

  static std::optional<Clause> ParseClause(std::u16string_view& text);
  static bool Holds(Operator op, int compared);

  std::vector<Clause> m_clauses;
};

// An automation date to the millisecond, for comparing dates exactly.
int64_t OleDateMilliseconds(OleDate date);

// "M/d/yyyy", optionally followed by " H:MM"; none for anything else or a
// day that does not exist.
std::optional<OleDate> ParseShortDate(std::u16string_view text);

}  // namespace platform::emulated
