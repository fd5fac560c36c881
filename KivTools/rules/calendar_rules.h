// The calendar rules of a mode: "target:status:category/" entries of its
// "Calendar Rule" value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv {

inline constexpr int kAnyBusyStatus = -1;

struct CalendarRule {
  int target = 0;
  int busyStatus = kAnyBusyStatus;
  std::u16string category;  // empty: any category

  bool operator==(const CalendarRule&) const = default;
};

// The rules in stored order. A missing status counts as any, an empty one
// as 0 (free); a rule whose target is no mode is dropped; text after the
// last "/" is ignored.
std::vector<CalendarRule> ParseCalendarRules(std::u16string_view value);

// Whether an appointment of this busy status and categories meets the
// rule's status and category (a case-sensitive substring).
bool RuleMatches(const CalendarRule& rule, int busyStatus, std::u16string_view categories);

}  // namespace kiv
