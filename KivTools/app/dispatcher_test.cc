/*
 * Feeds word lists to ParseCommandLine and compares both the command and the mode number it
 * returns. The rows pin exact matching: a wrong case, a trailing blank or a surplus word turns a
 * known command into Nothing. The number after SetMode is read leniently instead: " 3x" gives 3
 * and "two" gives 0, still as SetMode.
 */
#include "KivTools/app/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv {
namespace {

TEST(CommandLineParse, GivenCommandWordsWeShouldRecogniseOnlyTheExactForms) {
  const struct {
    std::vector<std::u16string> words;
    // A row that names just a command still checks the mode, against the member's default.
    CommandLine expected;
  } cases[] = {
      {{}, {Command::Indicator}},
      {{u"Menu"}, {Command::Menu}},
      {{u"Lock"}, {Command::Lock}},
      {{u"Tools"}, {Command::Tools}},
      {{u"AppRunAtTime"}, {Command::AppRunAtTime}},
      {{u"ReSchedule"}, {Command::ReSchedule}},
      {{u"EnableAutoSwitch"}, {Command::EnableAutoSwitch}},
      {{u"DisableAutoSwitch"}, {Command::DisableAutoSwitch}},
      {{u"SetMode", u"4"}, {Command::SetMode, 4}},
      {{u"SetMode", u"9"}, {Command::SetMode, 9}},
      {{u"SetMode", u"two"}, {Command::SetMode, 0}},
      {{u"SetMode", u" 3x"}, {Command::SetMode, 3}},
      {{u"SetMode"}, {Command::Nothing}},
      {{u"setmode", u"2"}, {Command::Nothing}},
      {{u"SetMode", u"2", u"3"}, {Command::Nothing}},
      {{u"Menu", u"x"}, {Command::Nothing}},
      {{u"menu"}, {Command::Nothing}},
      {{u"Lock "}, {Command::Nothing}},
      {{u""}, {Command::Nothing}},
      {{u"Unknown"}, {Command::Nothing}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    CommandLine parsed = ParseCommandLine(c.words);
    EXPECT_EQ(parsed.command, c.expected.command);
    EXPECT_EQ(parsed.mode, c.expected.mode);
  }
}

}  // namespace
}  // namespace kiv
