/*
 * Exercises the text rules of ConfigFile in memory, without opening a file. FromText fills an
 * empty object through AppendText, and tables of cases then drive GetValue and SetValue, with
 * SCOPED_TRACE naming the row in a failure. ExpectWrites compares the whole text after an edit, so
 * a change outside the intended entry fails too. The remaining tests cover long texts, appending,
 * counting of block tags and clamped positions.
 */
#include "common/config_file.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

namespace kiv {
namespace {

using Fallback = ConfigFile::Fallback;

ConfigFile FromText(std::u16string_view text) {
  ConfigFile file;
  file.AppendText(text);
  return file;
}

struct ReadCase {
  const char* given;
  std::u16string_view text;
  std::u16string_view key;
  Fallback fallback;
  size_t fixedLength;
  std::u16string_view expected;
};

TEST(ConfigFileGetValue, GivenAnEntryWeShouldReadItsValueAsTheSearchRulesSay) {
  // The value starts two characters after the colon whatever stands between: "<Mode Name :Quiet>"
  // loses its Q, and "<N :x12>" skips the x. The search for ">" does not stop at a line end, so an
  // unclosed "<A : 1" runs on to the ">" of the next line. With no ">" at all, a delimited read
  // gives the fallback, while a fixed read still returns the characters that are there.
  const ReadCase cases[] = {
      {"a trailing space", u"\t<Ring Tone : mystic >\n", u"Ring Tone", Fallback::Empty, 0,
       u"mystic "},
      {"an empty value", u"\t<Sim Code : >\n", u"Sim Code", Fallback::Key, 0, u""},
      {"a closer right after the colon", u"<Sim Code :>", u"Sim Code", Fallback::Key, 0, u""},
      {"no space after the colon", u"<Mode Name :Quiet>", u"Mode Name", Fallback::Empty, 0,
       u"uiet"},
      {"a key inside another key", u"\t<System Volume : 4>\n", u"Volume", Fallback::Empty, 0, u""},
      {"a key without its space", u"\t<Switch Time : 8:00>\n", u"SwitchTime", Fallback::Key, 0,
       u"SwitchTime"},
      {"a key twice", u"\t\t<Options : 1>\n\t\t<Options : 2>\n", u"Options", Fallback::Empty, 0,
       u"1"},
      {"a missing key, key fallback", u"<A : 1>", u"Lock", Fallback::Key, 0, u"Lock"},
      {"a missing key, empty fallback", u"<A : 1>", u"Lock", Fallback::Empty, 0, u""},
      {"an empty text", u"", u"Lock", Fallback::Key, 0, u"Lock"},
      {"no closer", u"<Phone : 123", u"Phone", Fallback::Key, 0, u"Phone"},
      {"a closer on a later line", u"<A : 1\n<B : 2>", u"A", Fallback::Empty, 0, u"1\n<B : 2"},
      {"an entry inside a line", u"x <A : 1> <B : 2>", u"B", Fallback::Empty, 0, u"2"},
      {"a CR LF line end", u"<A : 1>\r\n<B : 2>\r\n", u"B", Fallback::Empty, 0, u"2"},
      {"case differs", u"<Enablesound : 1>", u"EnableSound", Fallback::Empty, 0, u""},
      {"a value with a closer, delimited", u"<Number : 12>34>\n", u"Number", Fallback::Empty, 0,
       u"12"},
      {"a value with a closer, fixed", u"<Number : 12>34>\n", u"Number", Fallback::Empty, 5,
       u"12>34"},
      {"a fixed read past the end", u"<Number : 12", u"Number", Fallback::Empty, 10, u"12"},
      {"a fixed read at the colon", u"<Number :", u"Number", Fallback::Key, 3, u""},
      {"a fixed read one past the colon", u"<Number : ", u"Number", Fallback::Key, 3, u""},
      {"a fixed read skipping any separator", u"<N :x12>", u"N", Fallback::Empty, 2, u"12"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.given);
    // A fixed read that would start at or past the end gives an empty text even with
    // Fallback::Key: "<Number :" has 9 characters and its value would start at 10.
    EXPECT_EQ(FromText(c.text).GetValue(c.key, c.fallback, c.fixedLength), c.expected);
  }
}

struct WriteCase {
  const char* given;
  std::u16string_view before;
  std::u16string_view key;
  std::u16string_view value;
  std::u16string_view after;
};

void ExpectWrites(std::span<const WriteCase> cases) {
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.given);
    ConfigFile file = FromText(c.before);
    file.SetValue(c.key, c.value);
    EXPECT_EQ(file.Text(), c.after);
  }
}

TEST(ConfigFileSetValue, GivenAnExistingEntryWeShouldReplaceOnlyItsFirstValue) {
  // In "<N :abc>" the value starts at 5 and the ">" is at 7, so "bc" is replaced and the a stays.
  // Where there is no ">", or it directly follows the colon, the text must stay as it was: the key
  // counts as found, so no second entry is inserted either. The value with "%s" shows that a
  // replacement is copied literally.
  const WriteCase cases[] = {
      {"a longer value", u"\t<Ring Tone : mystic >\n\t<X : 1>", u"Ring Tone", u"Ring 12",
       u"\t<Ring Tone : Ring 12>\n\t<X : 1>"},
      {"a shorter value", u"<BatteryTimeout : 240>", u"BatteryTimeout", u"0",
       u"<BatteryTimeout : 0>"},
      {"an empty value", u"<Sim Code : >", u"Sim Code", u"1234", u"<Sim Code : 1234>"},
      {"an emptied value", u"<Sim Code : 1234>", u"Sim Code", u"", u"<Sim Code : >"},
      {"a closer right after the colon", u"<Sim Code :>", u"Sim Code", u"1", u"<Sim Code :>"},
      {"no space after the colon", u"<N :abc>", u"N", u"Z", u"<N :aZ>"},
      {"no closer", u"<N : abc\n<M : 1", u"N", u"Z", u"<N : abc\n<M : 1"},
      {"a key twice", u"<Options : 1>\n<Options : 2>\n", u"Options", u"9",
       u"<Options : 9>\n<Options : 2>\n"},
      {"a value that looks like a pattern", u"<A : 1>", u"A", u"%s>%d", u"<A : %s>%d>"},
      {"an empty key", u"<A : 1>\n\t<SwitchMode : -1>", u"", u"2", u"<A : 1>\n\t<SwitchMode : -1>"},
  };
  ExpectWrites(cases);
}

TEST(ConfigFileSetValue, GivenAMissingKeyWeShouldInsertAboveTheFirstAnchorInAnchorOrder) {
  // The order of the anchors decides, not their place in the text: the Notification anchor wins
  // even with SwitchMode above it. The TAB belongs to both, so a tag without one does not count.
  // The "Log File" anchor brings a blank line after the new entry, and inserted line ends are bare
  // line feeds even in a CR LF text.
  const WriteCase cases[] = {
      {"a mode file", u"<Mode>\n\t<A : 1>\n\t<Notification : X>\n\t<Notification : Y>\n<\\Mode>",
       u"CellLacID", u"7",
       u"<Mode>\n\t<A : 1>\n\t<CellLacID : 7>\n\t<Notification : X>\n\t<Notification : Y>\n"
       u"<\\Mode>"},
      {"the global file", u"<Kivanta>\n\t<SwitchOption : 1>\n\t<SwitchMode : -1>\n<\\Kivanta>",
       u"OnCall", u"1",
       u"<Kivanta>\n\t<SwitchOption : 1>\n\t<OnCall : 1>\n\t<SwitchMode : -1>\n<\\Kivanta>"},
      {"a list file", u"Call Numbers List\n\n\t<ContactsList : >\n\t<NumbersList : >\n", u"X", u"1",
       u"Call Numbers List\n\n\t<ContactsList : >\n\t<X : 1>\n\t<NumbersList : >\n"},
      {"the log", u"Log File\n\n12-3 4:5:6  ****Apply Mode****", u"LogMessages", u"1",
       u"<LogMessages : 1>\n\nLog File\n\n12-3 4:5:6  ****Apply Mode****"},
      {"an earlier anchor of a later order", u"\t<SwitchMode : 1>\n\t<Notification : X>\n", u"K",
       u"V", u"\t<SwitchMode : 1>\n\t<K : V>\n\t<Notification : X>\n"},
      {"a block tag without its TAB", u"<Notification : X>\n\t<SwitchMode : 1>\n", u"K", u"V",
       u"<Notification : X>\n\t<K : V>\n\t<SwitchMode : 1>\n"},
      {"a key that only prefixes an entry", u"\t<System Volume : 4>\n\t<SwitchMode : -1>",
       u"Volume", u"2", u"\t<System Volume : 4>\n\t<Volume : 2>\n\t<SwitchMode : -1>"},
      {"CR LF lines", u"Log File\r\n\r\n", u"LogMessages", u"0",
       u"<LogMessages : 0>\n\nLog File\r\n\r\n"},
  };
  ExpectWrites(cases);
}

TEST(ConfigFileSetValue, GivenNoAnchorWeShouldMakeTheEntryTheFirstLineAndKeepTheText) {
  // An empty text gets a blank line after the entry; a text with content gets a single line end,
  // so its old first line follows directly.
  const WriteCase cases[] = {
      {"an empty text", u"", u"TimeInterval", u"0:10", u"<TimeInterval : 0:10>\n\n"},
      {"the cell file", u"12:30 : 1-2\n", u"TimeInterval", u"1:0",
       u"<TimeInterval : 1:0>\n12:30 : 1-2\n"},
      {"a hand-edited file", u"<A : 1>", u"B", u"2", u"<B : 2>\n<A : 1>"},
      {"a value with a closer", u"", u"K", u"a>b", u"<K : a>b>\n\n"},
  };
  ExpectWrites(cases);
}

TEST(ConfigFileSetValue, GivenANewEntryWeShouldReadBackTheValueJustWritten) {
  ConfigFile file;
  file.SetValue(u"TimeInterval", u"0:10");
  file.SetValue(u"LogMessages", u"1");
  // The key exists by now, so its value is replaced in place, below the LogMessages line inserted
  // above it.
  file.SetValue(u"TimeInterval", u"2:30");
  EXPECT_EQ(file.GetValue(u"TimeInterval"), u"2:30");
  EXPECT_EQ(file.GetValue(u"LogMessages"), u"1");
}

TEST(ConfigFileText, GivenTextLongerThanTheDeviceBufferWeShouldKeepItWhole) {
  std::u16string filler;
  for (int i = 0; i < 400; ++i) {
    // 23 characters a line, 400 times, makes 9200, well above the 5500 checked below.
    filler += u"\t<Filler : 0123456789>\n";
  }
  ConfigFile file = FromText(u"<Mode>\n" + filler + u"\t<Notification : X>\n<\\Mode>");
  ASSERT_GT(file.Text().size(), 5500u);
  const std::u16string longValue(6000, u'v');
  file.SetValue(u"Filler", longValue);
  file.SetValue(u"Last", u"1");
  EXPECT_EQ(file.GetValue(u"Filler"), longValue);
  EXPECT_EQ(file.GetValue(u"Last"), u"1");
  EXPECT_EQ(file.CountNotifications(), 1);
  // The exact ending shows that the tail was not cut off and that the new entry went directly
  // above the block.
  EXPECT_TRUE(file.Text().ends_with(u"\t<Last : 1>\n\t<Notification : X>\n<\\Mode>"));
}

TEST(ConfigFileText, GivenAppendedTextWeShouldAddItAtTheEndOnlyWhenNotEmpty) {
  ConfigFile file = FromText(u"Log File\n\n");
  file.AppendText(u"");
  EXPECT_EQ(file.CopyText(), u"Log File\n\n");
  file.AppendText(u"\n1-2 3:4:5");
  EXPECT_EQ(file.CopyText(), u"Log File\n\n\n1-2 3:4:5");
}

TEST(ConfigFileText, GivenBlockTagsWeShouldCountEveryOccurrenceAnywhere) {
  // Tags are counted as plain text, even inside a value. The search resumes 13 characters on,
  // after the tag just found, so two adjacent tags count as two.
  const struct {
    const char* given;
    std::u16string_view text;
    int expected;
  } cases[] = {
      {"an empty text", u"", 0},
      {"a mode without blocks", u"<Mode>\n<\\Mode>", 0},
      {"a bare tag", u"<Notification", 1},
      {"adjacent tags", u"<Notification<Notification", 2},
      {"a tag inside a value", u"\t<Notification : A>\n\t\t<Wave : <Notification>\n", 2},
      {"another case", u"<notification : A>", 0},
      {"a cut tag", u"<Notificatio", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(FromText(c.text).CountNotifications(), c.expected);
  }
}

TEST(ConfigFileText, GivenEditsWeShouldClampPositionsToTheText) {
  ConfigFile file = FromText(u"abc");
  // Position 10 is clamped to 3 and gives "abcd"; the next edit swaps the b for "XY"; position 99
  // is clamped to 5, where nothing is left to replace, and "!" is appended.
  file.Insert(10, u"d");
  file.Replace(1, 1, u"XY");
  file.Replace(99, 1, u"!");
  EXPECT_EQ(file.Text(), u"aXYcd!");
}

}  // namespace
}  // namespace kiv
