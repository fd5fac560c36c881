/*
 * Checks the switch times and calendar rules stored for the existing modes and returns readable
 * warnings. The modes are read into a vector first; each is then checked alone, and its firings
 * join a map shared by all modes. Clashes can be reported only after the last mode has been added.
 * The map points into the vector, so the vector must outlive it and must not change once firings
 * are collected.
 */
#include "KivTools/rules/rule_check.h"

#include <map>
#include <optional>
#include <utility>

#include "KivTools/rules/calendar_rules.h"
#include "KivTools/rules/switch_state.h"
#include "KivTools/rules/switch_times.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"

namespace kiv {

namespace {

constexpr std::u16string_view kWeekdays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};

struct ModeRules {
  int mode = 0;
  std::u16string name;
  std::u16string switchTimes;
  std::u16string calendarRules;
};

std::vector<ModeRules> ReadModes(std::u16string_view installFolder) {
  std::vector<ModeRules> modes;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    ConfigFile file;
    // A mode whose file does not open is skipped, so a position in the result does not tell the
    // mode number.
    if (!file.Open(ModeFilePathIn(installFolder, ToText(mode)))) {
      continue;
    }
    modes.push_back({mode, ModeName(installFolder, ToText(mode)), file.GetValue(u"Switch Time"),
                     file.GetValue(u"Calendar Rule")});
  }
  return modes;
}

std::u16string TwoDigits(int value) {
  return (value < 10 ? u"0" : u"") + ToText(value);
}

std::u16string Clock(const TimeOfDay& time) {
  return TwoDigits(time.hour) + u":" + TwoDigits(time.minute);
}

// The modes whose entries fire at each weekday and minute, lowest first.
using Firing = std::map<std::pair<int, int>, std::vector<const ModeRules*>>;

void AddFirings(const ModeRules& mode, Firing& firing) {
  for (const SwitchTimeEntry& entry : SwitchTimesOf(mode.switchTimes)) {
    std::optional<TimeOfDay> time = EntryTimeOfDay(entry);
    if (!time) {
      continue;
    }
    for (int day = 0; day < 7; ++day) {
      if (!NamesWeekday(entry.days, day)) {
        continue;
      }
      // The key is the weekday and the minute of the day: 07:30 on Monday is {1, 450}.
      std::vector<const ModeRules*>& modes = firing[{day, time->hour * 60 + time->minute}];
      // One mode's entries are added in a single run, so checking the last pointer is enough to
      // list it once per minute. Two equal entries of the same mode therefore do not count as a
      // clash.
      if (modes.empty() || modes.back() != &mode) {
        modes.push_back(&mode);
      }
    }
  }
}

void CheckEntries(const ModeRules& mode, std::vector<RuleWarning>& warnings) {
  const size_t stored = StoredSwitchTimeCount(mode.switchTimes);
  if (stored > kMaxSwitchTimeEntries) {
    warnings.push_back({RuleProblem::TooManyEntries,
                        mode.name + u" has " + ToText(static_cast<int>(stored)) +
                            u" switch times; only the first " +
                            ToText(static_cast<int>(kMaxSwitchTimeEntries)) + u" are read"});
  }
  for (const SwitchTimeEntry& entry : SwitchTimesOf(mode.switchTimes)) {
    if (!EntryTimeOfDay(entry)) {
      warnings.push_back({RuleProblem::NoTimeOfDay, mode.name + u"'s switch time " + entry.hour +
                                                        u":" + entry.minute +
                                                        u" is no time of day and never fires"});
    }
  }
}

// Walks the raw value instead of calling ParseCalendarRules, which drops targets outside the mode
// range before they could be reported. As there, text after the last slash is ignored.
void CheckCalendarTargets(std::u16string_view installFolder, const ModeRules& mode,
                          std::vector<RuleWarning>& warnings) {
  std::u16string_view value = mode.calendarRules;
  for (size_t slash = value.find(u'/'); slash != value.npos; slash = value.find(u'/')) {
    const int target = ReadsAs(value.substr(0, value.substr(0, slash).find(u':')));
    if (!ModeExists(installFolder, target)) {
      warnings.push_back(
          {RuleProblem::MissingMode, mode.name + u"'s calendar rule switches to mode " +
                                         ToText(target) + u", which does not exist"});
    }
    value.remove_prefix(slash + 1);
  }
}

std::u16string SameMinuteText(int day, int minute, const std::vector<const ModeRules*>& modes) {
  std::u16string names;
  for (size_t i = 0; i < modes.size(); ++i) {
    // Three modes A, B and C are joined as "A, B and C", two as "A and B".
    names += (i == 0 ? u"" : i + 1 == modes.size() ? u" and " : u", ") + modes[i]->name;
  }
  // The front mode is the one with the lowest number, because modes are read and added in
  // ascending order.
  return std::u16string(kWeekdays[day]) + u" " + Clock({minute / 60, minute % 60}) + u": " + names +
         u" switch in the same minute; " + modes.front()->name + u" wins";
}

}  // namespace

std::vector<RuleWarning> CheckSwitchRules(std::u16string_view installFolder) {
  std::vector<RuleWarning> warnings;
  const std::vector<ModeRules> modes = ReadModes(installFolder);
  Firing firing;
  // Must stay a reference: AddFirings stores the address of mode, and that of a loop copy would
  // dangle.
  for (const ModeRules& mode : modes) {
    CheckEntries(mode, warnings);
    CheckCalendarTargets(installFolder, mode, warnings);
    AddFirings(mode, firing);
  }
  // Monday first, as a week is read.
  for (int day : {1, 2, 3, 4, 5, 6, 0}) {
    // The map sorts by day and then by minute, so this starts at the day's first firing and stops
    // at the next day's, giving the clashes of a day in time order.
    for (auto it = firing.lower_bound({day, 0}); it != firing.end() && it->first.first == day;
         ++it) {
      if (it->second.size() > 1) {
        warnings.push_back(
            {RuleProblem::SameMinute, SameMinuteText(day, it->first.second, it->second)});
      }
    }
  }
  return warnings;
}

}  // namespace kiv
