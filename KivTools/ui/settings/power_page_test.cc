#include "KivTools/ui/settings/power_page.h"

#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"

namespace kiv {
namespace {

class PowerPageTest : public test::EditorFixture {};

// Given stored power-off times, the switches and lists should follow the
// load rules; a time outside the list leaves its selection.
TEST_F(PowerPageTest, LoadsThePowerOffTimes) {
  const struct {
    std::u16string_view battery, external;
    int batteryCheck, batterySelected, externalCheck, externalSelected;
  } cases[] = {
      {u"120", u"1800", 1, 1, 1, 5},
      {u"0", u"0", 0, 2, 0, 4},
      {u"600", u"240", 1, -1, 1, -1},
      {u"", u"60", 0, 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.battery.begin(), c.battery.end()));
    SetModeValues(3, {{u"PowerBatt", c.battery}, {u"PowerAC", c.external}});
    OpenEditor();
    ChoosePage(test::kPowerPage);
    EXPECT_EQ(StateAt(20, 84).check, c.batteryCheck);
    EXPECT_EQ(StateAt(170, 94).selected, c.batterySelected);
    EXPECT_EQ(StateAt(20, 145).check, c.externalCheck);
    EXPECT_EQ(StateAt(170, 155).selected, c.externalSelected);
    // The lists follow the page, whatever their switches show.
    EXPECT_TRUE(StateAt(170, 94).enabled);
    driver().Close();
    m_driver.reset();
  }
}

// Given the controls are used, the minutes should be stored in seconds.
TEST_F(PowerPageTest, StoresSeconds) {
  OpenEditor();
  ChoosePage(test::kPowerPage);
  const struct {
    std::function<void(PowerPageTest&)> act;
    std::u16string_view key, stored;
  } steps[] = {
      {[](PowerPageTest& t) { t.ChooseAt(170, 94, 4); }, u"PowerBatt", u"300"},
      {[](PowerPageTest& t) { t.TapAt(20, 84); }, u"PowerBatt", u"0"},
      {[](PowerPageTest& t) { t.TapAt(20, 84); }, u"PowerBatt", u"60"},
      {[](PowerPageTest& t) { t.ChooseAt(170, 155, 3); }, u"PowerAC", u"600"},
  };
  for (const auto& step : steps) {
    step.act(*this);
    driver().Tap(SaveButton());
    EXPECT_EQ(ModeValue(3, step.key), step.stored);
  }
}

}  // namespace
}  // namespace kiv
