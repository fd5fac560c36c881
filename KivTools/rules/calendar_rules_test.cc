#include "KivTools/rules/calendar_rules.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct RulesCase {
  std::u16string_view value;
  std::vector<CalendarRule> rules;
};

// Given stored "Calendar Rule" values, well formed or not, we should read
// the rules the device can act on, in order, and nothing else.
TEST(ParseCalendarRulesTest, ReadsEveryEntryThatNamesAMode) {
  const RulesCase cases[] = {
      {u"", {}},
      {u"1:2:Work/4:-1:/", {{1, 2, u"Work"}, {4, -1, u""}}},
      {u"3::/", {{3, 0, u""}}},
      {u"3:-1:/", {{3, -1, u""}}},
      {u"2:3:Work, Home/", {{2, 3, u"Work, Home"}}},
      {u"2:1:a:b/", {{2, 1, u"a:b"}}},
      // Missing separators: no second ":" is any status, no ":" at all too.
      {u"5:2/", {{5, -1, u""}}},
      {u"5/", {{5, -1, u""}}},
      // Without a closing "/" an entry is not finished.
      {u"1:2:Work", {}},
      {u"1:2:Work/3:0:Home", {{1, 2, u"Work"}}},
      // Targets that are no mode.
      {u"garbage/", {}},
      {u"0:2:Work/8:2:Work/-1:2:/", {}},
      {u"99999999999999999999:2:Work/", {}},
      {u":2:Work/", {}},
      // A huge status saturates and so never meets a busy status.
      {u"7:99999999999999999999:/", {{7, 2147483647, u""}}},
      {u"//1: 2:x/", {{1, 2, u"x"}}},
  };
  for (const RulesCase& c : cases) {
    std::vector<CalendarRule> rules = ParseCalendarRules(c.value);
    EXPECT_EQ(rules, c.rules) << std::string(c.value.begin(), c.value.end());
  }
}

struct MatchCase {
  std::u16string_view rule;
  int busyStatus;
  std::u16string_view categories;
  bool matches;
};

// Given a rule and an appointment, the status should match exactly or by
// -1, the category as a case-sensitive substring or by being empty.
TEST(RuleMatchesTest, StatusAndCategory) {
  const MatchCase cases[] = {
      {u"3::/", 0, u"", true},
      {u"3::/", 2, u"", false},
      {u"3:-1:/", 3, u"Any", true},
      {u"3:-1:/", 0, u"", true},
      {u"3/", 1, u"", true},
      {u"1:2:Work/", 2, u"Homework, Work", true},
      {u"1:2:Work/", 2, u"Homework", false},
      {u"1:2:Work/", 2, u"Workshop", true},
      {u"1:2:Work/", 2, u"work", false},
      {u"1:2:Work/", 1, u"Work", false},
      {u"1:2:/", 2, u"", true},
      {u"1:-1:Work/", 0, u"", false},
  };
  for (const MatchCase& c : cases) {
    std::vector<CalendarRule> rules = ParseCalendarRules(c.rule);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(RuleMatches(rules[0], c.busyStatus, c.categories), c.matches)
        << std::string(c.rule.begin(), c.rule.end()) << " "
        << std::string(c.categories.begin(), c.categories.end());
  }
}

}  // namespace
}  // namespace kiv
