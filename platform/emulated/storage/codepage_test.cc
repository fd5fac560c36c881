#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// Given bytes from disk, we should decode each valid UTF-8 sequence as UTF-8
// and each byte outside one as Windows-1252.
TEST(CodePage, DecodesUtf8AndFallsBackToWindows1252ByteByByte) {
  const DecodeCase cases[] = {
      {"ascii", "Mode Name", u"Mode Name"},
      {"utf8 accents", "M\xC3\xA9t\xC3\xA9o", u"M\u00E9t\u00E9o"},
      {"utf8 four bytes", "\xF0\x9F\x93\xB1", u"\U0001F4F1"},
      {"lone latin1 byte", "M\xE9t\xE9o", u"M\u00E9t\u00E9o"},
      {"cp1252 euro and quotes", "\x80 \x93x\x94", u"\u20AC \u201Cx\u201D"},
      {"truncated sequence at end", "ab\xC3", u"ab\u00C3"},
      {"overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
      {"one stray byte among utf8", "caf\xC3\xA9 \xE9t\xC3\xA9", u"caf\u00E9 \u00E9t\u00E9"},
      {"cut sequence before utf8", "\xE2\x82\xC3\xA9", u"\u00E2\u201A\u00E9"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(MultiByteToWide(c.bytes), c.text) << c.name;
  }
}

// Given text in memory, we should write UTF-8 with CR LF line ends, and read
// it back to the same text apart from the line ends.
TEST(CodePage, DiskTextRoundTrips) {
  std::u16string text = u"<Mode>\n\t<Mode Name : M\u00E9t\u00E9o \u20AC>\n<\\Mode>";
  std::string disk = ToDiskText(text);
  EXPECT_EQ(disk, "<Mode>\r\n\t<Mode Name : M\xC3\xA9t\xC3\xA9o \xE2\x82\xAC>\r\n<\\Mode>");
  std::u16string back = MultiByteToWide(disk);
  std::erase(back, u'\r');
  EXPECT_EQ(back, text);
}

// Given a UTF-8 file with one byte that is not UTF-8, a read and a save
// should change that byte alone.
TEST(CodePage, ReadAndSaveChangeOnlyTheStrayByte) {
  std::string disk = "<Mode Name : Caf\xC3\xA9>\r\n<Sound : \x80>\r\n";
  std::u16string text = MultiByteToWide(disk);
  std::erase(text, u'\r');
  EXPECT_EQ(ToDiskText(text), "<Mode Name : Caf\xC3\xA9>\r\n<Sound : \xE2\x82\xAC>\r\n");
}

TEST(CodePage, LoneSurrogateBecomesReplacementCharacter) {
  std::u16string text = {u'a', static_cast<char16_t>(0xD800), u'b'};
  EXPECT_EQ(WideToMultiByte(text),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace platform
