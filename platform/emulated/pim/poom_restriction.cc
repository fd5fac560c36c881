/*
 * Turns a restriction text into a list of clauses and tests records against it. Parsing works on a
 * view that each helper shortens from the front as it recognises something, so the order of the
 * calls is the grammar, and anything left over at the end refuses the whole text. Dates in clauses
 * are reduced to whole milliseconds while parsing, and a record's dates are reduced the same way
 * when it is tested, so both sides compare as integers. Each comparison first becomes a negative,
 * zero or positive number, which the clause's operator then judges.
 */
#include "platform/emulated/pim/poom_restriction.h"

#include <cmath>

#include "platform/text.h"

namespace platform::emulated {

namespace {

void SkipBlanks(std::u16string_view& text) {
  while (!text.empty() && text.front() == u' ') {
    text.remove_prefix(1);
  }
}

bool Take(std::u16string_view& text, std::u16string_view word) {
  if (!text.starts_with(word)) {
    return false;
  }
  text.remove_prefix(word.size());
  return true;
}

// Only the text is folded, so word must be passed in already folded, as the lower-case literals
// below are. On a mismatch the text stays untouched, which lets the caller try the next word.
bool TakeWordIgnoringCase(std::u16string_view& text, std::u16string_view word) {
  if (text.size() < word.size() || platform::FoldCase(text.substr(0, word.size())) != word) {
    return false;
  }
  text.remove_prefix(word.size());
  return true;
}

// Digits only, at most nine of them; none otherwise.
std::optional<int> Number(std::u16string_view digits) {
  // Nine digits give at most 999,999,999, so the sum below cannot overflow an int.
  if (digits.empty() || digits.size() > 9) {
    return std::nullopt;
  }
  int value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    value = value * 10 + (c - u'0');
  }
  return value;
}

// "<45000.00", "45000" or "45000.5": an automation date written as a number.
std::optional<OleDate> ParseOleNumber(std::u16string_view text) {
  Take(text, u"<");
  size_t point = text.find(u'.');
  std::optional<int> whole = Number(text.substr(0, point));
  if (!whole) {
    return std::nullopt;
  }
  if (point == text.npos) {
    return static_cast<OleDate>(*whole);
  }
  std::u16string_view fraction = text.substr(point + 1);
  std::optional<int> digits = Number(fraction);
  if (!digits) {
    return std::nullopt;
  }
  // Dividing by the number of fraction digits keeps leading zeros: "45000.05" gives 5 / 10^2,
  // hence 45000.05, not 45000.5.
  return *whole + *digits / std::pow(10.0, static_cast<double>(fraction.size()));
}

std::optional<int64_t> ParseDate(std::u16string_view text) {
  std::optional<OleDate> date = ParseShortDate(text);
  if (!date) {
    date = ParseOleNumber(text);
  }
  return date ? std::optional<int64_t>(OleDateMilliseconds(*date)) : std::nullopt;
}

}  // namespace

int64_t OleDateMilliseconds(OleDate date) {
  // A day has 86,400,000 ms, so 45000.5 becomes 3,888,043,200,000. Rounding, not truncating,
  // absorbs the small binary error of a fraction such as 9:05.
  return std::llround(date * 86'400'000.0);
}

std::optional<OleDate> ParseShortDate(std::u16string_view text) {
  size_t blank = text.find(u' ');
  std::u16string_view day = text.substr(0, blank);
  size_t slash1 = day.find(u'/');
  // Without the test for a missing first slash, npos + 1 would wrap to 0 and search from the start
  // again.
  size_t slash2 = slash1 == day.npos ? day.npos : day.find(u'/', slash1 + 1);
  if (slash2 == day.npos) {
    return std::nullopt;
  }
  std::optional<int> month = Number(day.substr(0, slash1));
  std::optional<int> dayOfMonth = Number(day.substr(slash1 + 1, slash2 - slash1 - 1));
  std::optional<int> year = Number(day.substr(slash2 + 1));
  // Zero, not none, so that a date without a time passes the checks below as midnight.
  std::optional<int> hour = 0;
  std::optional<int> minute = 0;
  if (blank != text.npos) {
    std::u16string_view clock = text.substr(blank + 1);
    size_t colon = clock.find(u':');
    // The colon and exactly two minute digits: in "9:05" the size 4 less the colon's position 1 is
    // 3, while "9:5" gives 2 and is refused.
    if (colon == clock.npos || clock.size() - colon != 3) {
      return std::nullopt;
    }
    hour = Number(clock.substr(0, colon));
    minute = Number(clock.substr(colon + 1));
  }
  if (!month || !dayOfMonth || !year || !hour || !minute || *year < 1601 || *year > 9999 ||
      *hour > 23 || *minute > 59) {
    return std::nullopt;
  }
  SystemTime time;
  time.year = *year;
  time.month = *month;
  time.day = *dayOfMonth;
  time.hour = *hour;
  time.minute = *minute;
  // No file time reads back as 2/30, so the round trip refuses such days without a table of month
  // lengths.
  SystemTime back = FileTimeToSystemTime(SystemTimeToFileTime(time));
  if (back.year != time.year || back.month != time.month || back.day != time.day) {
    return std::nullopt;
  }
  return SystemTimeToOleDate(time);
}

std::optional<PoomRestriction> PoomRestriction::Parse(std::u16string_view text) {
  PoomRestriction restriction;
  SkipBlanks(text);
  // At least one clause is required, so an empty text is refused, and so is one that ends after
  // "and ".
  do {
    std::optional<Clause> clause = ParseClause(text);
    if (!clause) {
      return std::nullopt;
    }
    restriction.m_clauses.push_back(std::move(*clause));
    SkipBlanks(text);
  } while (TakeWordIgnoringCase(text, u"and ") && (SkipBlanks(text), true));
  if (!text.empty()) {
    return std::nullopt;
  }
  return restriction;
}

std::optional<PoomRestriction::Clause> PoomRestriction::ParseClause(std::u16string_view& text) {
  Clause clause;
  if (TakeWordIgnoringCase(text, u"[start]")) {
    clause.property = Property::Start;
  } else if (TakeWordIgnoringCase(text, u"[end]")) {
    clause.property = Property::End;
  } else if (TakeWordIgnoringCase(text, u"[categories]")) {
    clause.property = Property::Categories;
  } else if (TakeWordIgnoringCase(text, u"[subject]")) {
    clause.property = Property::Subject;
  } else {
    return std::nullopt;
  }
  SkipBlanks(text);
  // Two-character operators first, so that ">=" is not read as ">".
  constexpr std::pair<std::u16string_view, Operator> kOperators[] = {
      {u">=", Operator::AtLeast}, {u"<=", Operator::AtMost}, {u"<>", Operator::NotEqual},
      {u">", Operator::Above},    {u"<", Operator::Below},   {u"=", Operator::Equal}};
  bool found = false;
  for (const auto& [word, op] : kOperators) {
    if (Take(text, word)) {
      clause.op = op;
      found = true;
      break;
    }
  }
  SkipBlanks(text);
  // The search starts at 1 to pass over the opening quote. For `""` it finds position 1 and the
  // value is empty, which a text property accepts and a date does not.
  size_t close = text.find(u'"', 1);
  if (!found || !text.starts_with(u'"') || close == text.npos) {
    return std::nullopt;
  }
  std::u16string_view value = text.substr(1, close - 1);
  text.remove_prefix(close + 1);
  if (clause.property == Property::Categories || clause.property == Property::Subject) {
    clause.text = value;
    return clause;
  }
  std::optional<int64_t> date = ParseDate(value);
  if (!date) {
    return std::nullopt;
  }
  clause.milliseconds = *date;
  return clause;
}

// Only the sign of compared counts, as a text comparison may return any magnitude.
bool PoomRestriction::Holds(Operator op, int compared) {
  switch (op) {
    case Operator::AtLeast:
      return compared >= 0;
    case Operator::AtMost:
      return compared <= 0;
    case Operator::Above:
      return compared > 0;
    case Operator::Below:
      return compared < 0;
    case Operator::Equal:
      return compared == 0;
    case Operator::NotEqual:
      return compared != 0;
  }
  return false;
}

bool PoomRestriction::Passes(const PoomRecord& record) const {
  // Clauses are joined by AND, so the first that fails decides.
  for (const Clause& clause : m_clauses) {
    int compared = 0;
    switch (clause.property) {
      case Property::Start:
      case Property::End: {
        int64_t ms =
            OleDateMilliseconds(clause.property == Property::Start ? record.start : record.end);
        compared = ms < clause.milliseconds ? -1 : ms > clause.milliseconds ? 1 : 0;
        break;
      }
      case Property::Categories:
        // The whole text is compared, and case counts here, unlike in property names.
        compared = record.categories.compare(clause.text);
        break;
      case Property::Subject:
        compared = record.subject.compare(clause.text);
        break;
    }
    if (!Holds(clause.op, compared)) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::emulated
