// The pages whose lists store their position: Volumes and Communication.
#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"

namespace kiv {
namespace {

class ListPagesTest : public test::EditorFixture {};

struct ListCase {
  test::Page page;
  std::u16string_view key;
  int x, y;
};

constexpr ListCase kLists[] = {
    {test::kVolumesPage, u"System Volume", 185, 78},
    {test::kVolumesPage, u"Phone Volume", 185, 103},
    {test::kVolumesPage, u"Speaker Volume", 185, 128},
    {test::kCommunicationPage, u"Radio State", 20, 78},
    {test::kCommunicationPage, u"BT State", 20, 103},
    {test::kCommunicationPage, u"Headset State", 20, 128},
    {test::kCommunicationPage, u"Wifi State", 20, 153},
    {test::kCommunicationPage, u"GPRS State", 20, 178},
};

// Given stored numbers, each list should select that position ("" as 0, a
// number past the list: no selection); choosing stores the position.
TEST_F(ListPagesTest, ShowAndStoreThePosition) {
  const struct {
    std::u16string_view stored;
    int selected;
  } values[] = {{u"2", 2}, {u"", 0}, {u"junk", 0}, {u"9", -1}, {u"-1", -1}};
  for (const auto& v : values) {
    for (const ListCase& list : kLists) {
      SetModeValues(3, {{list.key, v.stored}});
    }
    OpenEditor();
    for (const ListCase& list : kLists) {
      SCOPED_TRACE(std::string(list.key.begin(), list.key.end()));
      ChoosePage(list.page);
      EXPECT_EQ(StateAt(list.x, list.y).selected, v.selected);
    }
    driver().Close();
    m_driver.reset();
  }
  OpenEditor();
  for (const ListCase& list : kLists) {
    SCOPED_TRACE(std::string(list.key.begin(), list.key.end()));
    ChoosePage(list.page);
    ChooseAt(list.x, list.y, 1);
    driver().Tap(SaveButton());
    EXPECT_EQ(ModeValue(3, list.key), u"1");
  }
}

// Given the Communication page with Enable off, its five lists are greyed.
TEST_F(ListPagesTest, GreyWithTheirEnableKey) {
  SetModeValues(3, {{u"EnableRadioBT", u"0"}, {u"EnableVolume", u"0"}});
  OpenEditor();
  for (const ListCase& list : kLists) {
    ChoosePage(list.page);
    EXPECT_FALSE(StateAt(list.x, list.y).enabled);
  }
  EXPECT_EQ(StateAt(20, 78).items.size(), 4u);
  EXPECT_EQ(StateAt(20, 103).items.at(6).texts.at(0), u"Turn on BT/Headset On Call (Widcomm)");
}

}  // namespace
}  // namespace kiv
