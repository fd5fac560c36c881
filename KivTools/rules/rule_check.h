// What in the modes' switch rules does not do what it seems to: two time
// entries of different modes in the same minute (the lower mode wins), a
// time list longer than the seven entries that are read, an entry that is
// no time of day, and a rule that switches to a mode that does not exist.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv {

enum class RuleProblem { SameMinute, TooManyEntries, NoTimeOfDay, MissingMode };

struct RuleWarning {
  RuleProblem problem = RuleProblem::SameMinute;
  std::u16string text;  // a sentence for a person

  bool operator==(const RuleWarning&) const = default;
};

// The warnings for the mode files under the install folder, by mode.
std::vector<RuleWarning> CheckSwitchRules(std::u16string_view installFolder);

}  // namespace kiv
