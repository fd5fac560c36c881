#include "KivTools/ui/settings/backlight_page.h"

#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"

namespace kiv {
namespace {

using settings::BatteryTimeoutPosition;
using settings::BatteryTimeoutSeconds;

// Given the battery list's entries, their seconds; given stored seconds,
// the position.
TEST(BatteryTimeoutTest, ConvertsEntriesAndSeconds) {
  EXPECT_EQ(BatteryTimeoutSeconds(u"10 sec"), 10);
  EXPECT_EQ(BatteryTimeoutSeconds(u"30 sec"), 30);
  EXPECT_EQ(BatteryTimeoutSeconds(u"4 min"), 240);
  const struct {
    int seconds;
    std::optional<int> position;
  } cases[] = {
      {10, 0},          {30, 1}, {60, 2}, {300, 6}, {45, std::nullopt}, {360, std::nullopt},
      {5, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(BatteryTimeoutPosition(c.seconds), c.position) << c.seconds;
  }
}

class BacklightPageTest : public test::EditorFixture {
 public:
  void OpenOn(test::Page page) {
    OpenEditor();
    ChoosePage(page);
  }
  void Reset() {
    driver().Close();
    m_driver.reset();
  }
};

// Given stored time-outs, the switch, the list's enabling and selection
// should follow the load rules of each page.
TEST_F(BacklightPageTest, LoadsTheTimeOut) {
  const struct {
    test::Page page;
    std::u16string_view key;
    std::u16string_view stored;
    int check;
    bool listEnabled;
    int selected;  // a time outside the list keeps none
  } cases[] = {
      {test::kBatteryBacklightPage, u"BatteryTimeout", u"300", 1, true, 6},
      {test::kBatteryBacklightPage, u"BatteryTimeout", u"45", 1, true, -1},
      {test::kBatteryBacklightPage, u"BatteryTimeout", u"30", 1, true, 1},
      {test::kBatteryBacklightPage, u"BatteryTimeout", u"0", 0, false, 2},
      {test::kBatteryBacklightPage, u"BatteryTimeout", u"", 0, true, 2},
      {test::kExternalBacklightPage, u"BatteryTimeoutAC", u"600", 1, true, 9},
      {test::kExternalBacklightPage, u"BatteryTimeoutAC", u"30", 1, true, -1},
      {test::kExternalBacklightPage, u"BatteryTimeoutAC", u"0", 0, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
    SetModeValues(3, {{c.key, c.stored}});
    OpenOn(c.page);
    EXPECT_EQ(StateAt(20, 70).check, c.check);
    EXPECT_EQ(StateAt(40, 110).enabled, c.listEnabled);
    EXPECT_EQ(StateAt(40, 110).selected, c.selected);
    Reset();
  }
}

// Given the time-out controls are used, the stored values should follow:
// with the switch off the battery list stores into the unchecked key.
TEST_F(BacklightPageTest, StoresTheTimeOut) {
  SetModeValues(3, {{u"BatteryTimeout", u""}});
  OpenOn(test::kBatteryBacklightPage);
  ChooseAt(40, 110, 1);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"BatteryTimeoutUncheckedBatt"), u"30");
  EXPECT_EQ(ModeValue(3, u"BatteryTimeout"), u"0");
  TapAt(20, 70);
  EXPECT_EQ(StateAt(40, 110).selected, 0);
  ChooseAt(40, 110, 3);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"BatteryTimeoutUncheckedBatt"), u"0");
  EXPECT_EQ(ModeValue(3, u"BatteryTimeout"), u"120");
  ChoosePage(test::kExternalBacklightPage);
  TapAt(20, 70);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"BatteryTimeoutAC"), u"0");
  TapAt(20, 70);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"BatteryTimeoutAC"), u"60");
  ChooseAt(40, 110, 4);
  TapAt(20, 135);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"BatteryTimeoutAC"), u"300");
  EXPECT_EQ(ModeValue(3, u"BacklightOnTapAC"), u"0");
}

// Given the brightness, the list should show it (3 past the list) or grey
// when empty; the two pages' switches go together while each page stores
// only its own key.
TEST_F(BacklightPageTest, LinksTheBrightnessSwitches) {
  SetModeValues(3, {{u"Brightness", u"11"}, {u"ACBrightness", u""}});
  OpenOn(test::kBatteryBacklightPage);
  EXPECT_EQ(StateAt(180, 178).selected, 3);
  EXPECT_EQ(StateAt(20, 178).check, 1);
  ChoosePage(test::kExternalBacklightPage);
  EXPECT_EQ(StateAt(20, 178).check, 0);
  EXPECT_FALSE(StateAt(180, 178).enabled);
  ChoosePage(test::kBatteryBacklightPage);
  TapAt(20, 178);
  TapAt(20, 178);
  EXPECT_EQ(StateAt(180, 178).selected, 3);
  ChoosePage(test::kExternalBacklightPage);
  EXPECT_EQ(StateAt(20, 178).check, 1);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Brightness"), u"3");
  EXPECT_EQ(ModeValue(3, u"ACBrightness"), u"");
  ChoosePage(test::kBatteryBacklightPage);
  ChooseAt(180, 178, 7);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Brightness"), u"7");
}

}  // namespace
}  // namespace kiv
