#include "KivTools/ui/settings/sounds_page.h"

#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"

namespace kiv {
namespace {

class SoundsPageTest : public test::EditorFixture {
 public:
  std::array<int, 3> Checks() {
    return {StateAt(20, 78).check, StateAt(20, 113).check, StateAt(40, 148).check};
  }
};

// Given each stored "Sound", the three switches should show its bits, 1
// and 5 included, whatever the mode shown before held; other numbers show
// none. "Notifications" is enabled exactly when "Programs" is checked.
TEST_F(SoundsPageTest, ShowsTheStoredBits) {
  const struct {
    std::u16string_view stored;
    std::array<int, 3> checks;  // events, programs, notifications
  } cases[] = {
      {u"0", {0, 0, 0}}, {u"1", {0, 0, 1}}, {u"2", {0, 1, 0}},  {u"3", {0, 1, 1}},
      {u"4", {1, 0, 0}}, {u"5", {1, 0, 1}}, {u"6", {1, 1, 0}},  {u"7", {1, 1, 1}},
      {u"", {0, 0, 0}},  {u"9", {0, 0, 0}}, {u"-3", {0, 0, 0}}, {u"x", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
    SetModeValues(1, {{u"Sound", u"7"}});
    SetModeValues(3, {{u"Sound", c.stored}});
    SetCurrentMode(u"1");
    OpenEditor();
    Choose(At(70, 10), 2);
    ChoosePage(test::kSoundsPage);
    EXPECT_EQ(Checks(), c.checks);
    driver().Close();
    m_driver.reset();
  }
}

// Given the switches are used, "Sound" should be the sum of the checked
// bits; unchecking "Programs" unchecks and greys "Notifications".
TEST_F(SoundsPageTest, StoresTheSumOfTheCheckedBits) {
  SetModeValues(3, {{u"Sound", u"7"}});
  OpenEditor();
  ChoosePage(test::kSoundsPage);
  const struct {
    int x, y;
    std::u16string_view stored;
  } steps[] = {{20, 78, u"3"}, {20, 113, u"0"}, {20, 113, u"2"}, {40, 148, u"3"}, {20, 78, u"7"}};
  for (const auto& step : steps) {
    TapAt(step.x, step.y);
    driver().Tap(SaveButton());
    EXPECT_EQ(ModeValue(3, u"Sound"), step.stored);
  }
  TapAt(20, 113);
  EXPECT_EQ(StateAt(40, 148).check, 0);
  EXPECT_FALSE(StateAt(40, 148).enabled);
  // Shown again, the page enables all three, so "5" can be made.
  ChoosePage(test::kVolumesPage);
  ChoosePage(test::kSoundsPage);
  TapAt(40, 148);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Sound"), u"5");
}

}  // namespace
}  // namespace kiv
