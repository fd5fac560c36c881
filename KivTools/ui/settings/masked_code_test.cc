#include "KivTools/ui/settings/masked_code.h"

#include <gtest/gtest.h>

namespace kiv::settings {
namespace {

ConfigFile ModeWith(std::u16string_view entries) {
  ConfigFile mode;
  mode.AppendText(u"<Mode>\n" + std::u16string(entries) +
                  u"\t<Notification : Alarms>\n\t\t<Options : 1>\n<\\Mode>");
  return mode;
}

// Given stored codes with and without ">", reading should give the whole
// code whenever its length ends at the entry's ">".
TEST(MaskedCodeTest, ReadsTheWholeCode) {
  const struct {
    const char* given;
    std::u16string_view entries;
    std::u16string_view code;
  } cases[] = {
      {"no >", u"\t<Sim Len : 4>\n\t<Sim Code : 1234>\n", u"1234"},
      {"a > inside", u"\t<Sim Len : 4>\n\t<Sim Code : 1>34>\n", u"1>34"},
      {"a > last", u"\t<Sim Len : 4>\n\t<Sim Code : 123>>\n", u"123>"},
      {"no length", u"\t<Sim Code : 1234>\n", u"1234"},
      {"a length past the entry", u"\t<Sim Len : 9>\n\t<Sim Code : 1234>\n", u"1234"},
      {"an empty code, old length", u"\t<Sim Len : 4>\n\t<Sim Code : >\n", u""},
      {"no entry", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(ReadStoredCode(ModeWith(c.entries), u"Sim Len", u"Sim Code"), c.code);
  }
}

// Given an old code and a new one, storing should leave exactly the new
// code and its length, with no debris of the old one; a file whose codes
// hold no ">" changes as a plain rewrite of the two values would.
TEST(MaskedCodeTest, StoresOverTheWholeOldCode) {
  const struct {
    const char* given;
    std::u16string_view entries;
    std::u16string_view code;
    std::u16string_view expected;
  } cases[] = {
      {"plain over plain", u"\t<Sim Len : 4>\n\t<Sim Code : 1234>\n", u"98",
       u"\t<Sim Len : 2>\n\t<Sim Code : 98>\n"},
      {"plain over one with >", u"\t<Sim Len : 4>\n\t<Sim Code : 1>34>\n", u"98",
       u"\t<Sim Len : 2>\n\t<Sim Code : 98>\n"},
      {"> over plain", u"\t<Sim Len : 2>\n\t<Sim Code : 98>\n", u"9>8",
       u"\t<Sim Len : 3>\n\t<Sim Code : 9>8>\n"},
      {"no length yet", u"\t<Sim Code : >\n", u"1>", u"\t<Sim Code : 1>>\n\t<Sim Len : 2>\n"},
      {"no entry yet", u"", u"12", u"\t<Sim Len : 2>\n\t<Sim Code : 12>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ConfigFile mode = ModeWith(c.entries);
    StoreMaskedCode(mode, u"Sim Len", u"Sim Code", c.code);
    EXPECT_EQ(mode.Text(), ModeWith(c.expected).Text());
    EXPECT_EQ(ReadStoredCode(mode, u"Sim Len", u"Sim Code"), c.code);
  }
}

// Given a code with ">", clearing should empty it whole.
TEST(MaskedCodeTest, ClearsTheWholeCode) {
  ConfigFile mode = ModeWith(u"\t<Sim Len : 4>\n\t<Sim Code : 1>34>\n");
  ClearMaskedCode(mode, u"Sim Len", u"Sim Code");
  EXPECT_EQ(mode.Text(), ModeWith(u"\t<Sim Len : 4>\n\t<Sim Code : >\n").Text());
  EXPECT_EQ(ReadStoredCode(mode, u"Sim Len", u"Sim Code"), u"");
}

}  // namespace
}  // namespace kiv::settings
