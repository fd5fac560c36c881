/*
 * Checks the fold at the edges of its two ranges, then the matching built on it. A table covers
 * single characters and one path covers the string overload; the second test mixes case on both
 * sides.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One table row; its text is printed on failure, since every row shares the same check.
struct Fold {
  char16_t letter;
  char16_t folded;
  const char* what;
};

// Given any name the device matches ignoring case, we should fold ASCII and
// Latin-1 capitals and leave every other character alone.
TEST(FoldCase, FoldsAsciiAndLatin1Only) {
  const Fold cases[] = {
      {u'A', u'a', "ASCII capital"},
      {u'Z', u'z', "last ASCII capital"},
      {u'a', u'a', "ASCII small"},
      {u'@', u'@', "before A"},
      {u'[', u'[', "after Z"},
      {u'\u00C0', u'\u00E0', "first Latin-1 capital"},
      {u'\u00C9', u'\u00E9', "Latin-1 E acute"},
      {u'\u00DE', u'\u00FE', "last Latin-1 capital, thorn"},
      {u'\u00D7', u'\u00D7', "multiplication sign, no letter"},
      {u'\u00DF', u'\u00DF', "sharp s, no capital"},
      {u'\u00FF', u'\u00FF', "y diaeresis, small"},
      {u'\u0100', u'\u0100', "Latin Extended capital"},
      {u'\u0391', u'\u0391', "Greek capital"},
      {u'\u0416', u'\u0416', "Cyrillic capital"},
      {u'\uFF21', u'\uFF21', "fullwidth capital"},
  };
  for (const Fold& c : cases) {
    EXPECT_EQ(FoldCase(c.letter), c.folded) << c.what;
  }
  EXPECT_EQ(FoldCase(u"\\Windows\\Rings\\\u00C9T\u00C9.wav"),
            u"\\windows\\rings\\\u00E9t\u00E9.wav");
}

TEST(FoldCase, ComparesAndMatchesPrefixes) {
  EXPECT_EQ(CompareIgnoringCase(u"loud", u"LOUD"), 0);
  EXPECT_LT(CompareIgnoringCase(u"Loud", u"mute"), 0);
  // "Mu" runs out after two equal characters, so length decides and the longer text sorts after
  // it.
  EXPECT_GT(CompareIgnoringCase(u"mute", u"Mu"), 0);
  EXPECT_TRUE(EqualIgnoringCase(u"\u00C9t\u00E9", u"\u00E9T\u00C9"));
  // Capital and small alpha stay different because neither is folded.
  EXPECT_FALSE(EqualIgnoringCase(u"\u0391", u"\u03B1"));
  EXPECT_TRUE(StartsIgnoringCase(u"\u00C9cole", u"\u00E9C"));
  // The single character matches, but a text shorter than the prefix fails.
  EXPECT_FALSE(StartsIgnoringCase(u"\u00C9", u"\u00E9c"));
}

}  // namespace
}  // namespace platform
