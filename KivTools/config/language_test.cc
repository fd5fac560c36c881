/*
 * Runs a table of language texts through Translate and checks what would be shown for an English
 * text. Each row loads its text into a fresh ConfigFile, so no entry carries over to the next row.
 */
#include "KivTools/config/language.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(Translate, GivenALanguageTextWeShouldTranslateExactKeysAndFallBackToEnglish) {
  // A key matches only as a whole, case and trailing space included. Of two equal keys the first
  // wins, and an empty translation counts as found, so it gives an empty text instead of the
  // English one.
  const struct {
    const char* given;
    std::u16string file;
    std::u16string_view english;
    std::u16string_view shown;
  } cases[] = {
      {"no file", u"", u"Lock", u"Lock"},
      {"an entry", u"<Lock : Sperren>\n", u"Lock", u"Sperren"},
      {"an entry for a shorter text", u"<Lock : Sperren>\n", u"Locked", u"Locked"},
      {"an entry without the trailing space", u"<Calendar : Kalender>\n", u"Calendar ",
       u"Calendar "},
      {"an entry with the trailing space", u"<Calendar  : Kalender>\n", u"Calendar ", u"Kalender"},
      {"two entries", u"<Stop : Halt>\n<Stop : Ende>\n", u"Stop", u"Halt"},
      {"an entry without closer", u"<Stop : Halt\n", u"Stop", u"Stop"},
      {"an empty translation", u"<Stop : >\n", u"Stop", u""},
      {"another case", u"<stop : halt>\n", u"Stop", u"Stop"},
      {"a text with non-Latin letters", u"<Save : Сохранить>\n", u"Save", u"Сохранить"},
      {"an entry after a huge one", u"<Stop : " + std::u16string(5000, u'x') + u">\n<Lock : Zu>\n",
       u"Lock", u"Zu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ConfigFile language;
    language.AppendText(c.file);
    EXPECT_EQ(Translate(language, c.english), c.shown);
  }
}

}  // namespace
}  // namespace kiv
