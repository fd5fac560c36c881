#include "common/text.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct ReadsAsCase {
  std::u16string text;
  int value;
};

// Given a stored value, we should read it as the device runtime converts wide
// text to an integer.
TEST(ReadsAs, ConvertsLikeTheDeviceRuntime) {
  const ReadsAsCase cases[] = {
      {u"240", 240},
      {u"  \t42", 42},
      {u"-1", -1},
      {u"+7", 7},
      {u"01", 1},
      {u"12abc", 12},
      {u"", 0},
      {u"abc", 0},
      {u"-", 0},
      {u" - 5", 0},
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"99999999999999999999", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"-99999999999999999999", INT_MIN},
      {u"\u0663", 0},  // digits of other scripts are not decimal digits here
  };
  for (const ReadsAsCase& c : cases) {
    EXPECT_EQ(ReadsAs(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(Format, FillsStringAndNumberPlaceholders) {
  EXPECT_EQ(Format(u"%s\\KivModes\\KivMode%d.txt", {u"\\Program Files\\Kivanta", 3}),
            u"\\Program Files\\Kivanta\\KivModes\\KivMode3.txt");
  EXPECT_EQ(Format(u"\n%d-%d %d:%d:%d  ****Apply Mode****", {16, 12, 9, 5, 7}),
            u"\n16-12 9:5:7  ****Apply Mode****");
  EXPECT_EQ(Format(u"<%s : %s>", {u"Ring Tone", u"mystic "}), u"<Ring Tone : mystic >");
  EXPECT_EQ(Format(u"100%% %d", {-4}), u"100% -4");
}

// A pattern with more placeholders than arguments keeps the rest as text
// instead of reading past the arguments.
TEST(Format, MissingArgumentsLeavePlaceholders) {
  EXPECT_EQ(Format(u"%s and %d", {u"one"}), u"one and %d");
  EXPECT_EQ(Format(u"trailing %", {}), u"trailing %");
}

// FindText must say what std::u16string_view::find says, including where
// the pattern's bytes occur only across two characters.
TEST(FindText, FindsWhatFindFinds) {
  struct Case {
    std::u16string_view text;
    std::u16string_view pattern;
    size_t from;
  };
  const Case cases[] = {
      {u"<DefaultMode : 3>", u"<DefaultMode :", 0},
      {u"\t<A : 1>\n\t<AB : 2>", u"<AB :", 0},
      {u"<A : 1><A : 2>", u"<A :", 1},
      {u"<A : 1>", u"<B :", 0},
      {u"<A : 1>", u"", 7},
      {u"<A : 1>", u"", 8},
      {u"<A", u"<A :", 0},
      {u"", u"x", 0},
      // bytes 00 41 42 00: "\u4241" lies across the two characters only
      {u"\u4100\u0042", u"\u4241", 0},
      {u"\u4100\u0042\u4241", u"\u4241", 0},
      {u"\u00e9t\u00e9 \u00e9t\u00e9", u"\u00e9t\u00e9", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    EXPECT_EQ(FindText(c.text, c.pattern, c.from), c.text.find(c.pattern, c.from));
  }
}

}  // namespace
}  // namespace kiv
