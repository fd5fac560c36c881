#include "KivTools/config/slash_list.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(SlashListTest, EntriesEndWithASlash) {
  const struct {
    std::u16string_view value;
    std::vector<std::u16string> entries;
  } cases[] = {
      {u"", {}}, {u"a/", {u"a"}}, {u"a//b/", {u"a", u"", u"b"}}, {u"a/b", {u"a"}}, {u"/", {u""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlashListEntries(c.value), c.entries);
  }
}

// Names, numbers and categories typed into a list should neither end an
// entry nor add one to the file.
TEST(SlashListTest, SeparatorsInTextBecomeBlanks) {
  EXPECT_EQ(SlashListSafe(u"A/B>C:D"), u"A B C:D");
  EXPECT_EQ(SlashListSafe(u"<PhoneNumber : 0612345678"), u" PhoneNumber : 0612345678");
  EXPECT_EQ(SlashListEntries(SlashListSafe(u"x/y") + u"/"), std::vector<std::u16string>{u"x y"});
}

}  // namespace
}  // namespace kiv
