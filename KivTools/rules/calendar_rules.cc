/*
 * Splits a stored rule value at its slashes, turns each finished piece into a rule or drops it,
 * and tests rules against an appointment. Fields that a piece leaves out keep the defaults of
 * CalendarRule.
 */
#include "KivTools/rules/calendar_rules.h"

#include <optional>

#include "common/data_paths.h"
#include "common/text.h"

namespace kiv {

namespace {

std::optional<CalendarRule> ParseRule(std::u16string_view piece) {
  CalendarRule rule;
  size_t firstColon = piece.find(u':');
  // Without a colon firstColon is npos, and substr then takes the whole piece.
  rule.target = ReadsAs(piece.substr(0, firstColon));
  if (rule.target < kFirstMode || rule.target > kLastMode) {
    return std::nullopt;
  }
  if (firstColon == piece.npos) {
    return rule;
  }
  std::u16string_view rest = piece.substr(firstColon + 1);
  size_t secondColon = rest.find(u':');
  if (secondColon == rest.npos) {
    return rule;
  }
  rule.busyStatus = ReadsAs(rest.substr(0, secondColon));
  // Later colons stay in the category: "2:1:a:b" gives status 1 and category "a:b".
  rule.category = rest.substr(secondColon + 1);
  return rule;
}

}  // namespace

std::vector<CalendarRule> ParseCalendarRules(std::u16string_view value) {
  std::vector<CalendarRule> rules;
  for (size_t slash = value.find(u'/'); slash != value.npos; slash = value.find(u'/')) {
    if (std::optional<CalendarRule> rule = ParseRule(value.substr(0, slash))) {
      rules.push_back(std::move(*rule));
    }
    value.remove_prefix(slash + 1);
  }
  return rules;
}

bool RuleMatches(const CalendarRule& rule, int busyStatus, std::u16string_view categories) {
  bool statusMatches = rule.busyStatus == kAnyBusyStatus || rule.busyStatus == busyStatus;
  // An empty category is found in any text, even an empty one.
  return statusMatches && categories.find(rule.category) != categories.npos;
}

}  // namespace kiv
