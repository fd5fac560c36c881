/*
 * Checks the notification block functions on texts built in memory, without a mode file on disk.
 * Most expectations are built with the same formatter the code uses for inserting, and one test
 * pins that formatter to literal text. The cases cover lookup by number and by name, insertion,
 * rewriting and damaged text. Where nothing should change, the whole text is compared, so that a
 * stray edit anywhere in it shows.
 */
#include "KivTools/config/notification_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv {
namespace {

ConfigFile FromText(std::u16string_view text) {
  ConfigFile file;
  file.AppendText(text);
  return file;
}

// Keeps expected texts in step with the written format; the literal text in the format test below
// is what fixes that format.
std::u16string Block(std::u16string_view name, int options, int duration,
                     std::u16string_view wave) {
  return FormatNotificationBlock({std::u16string(name), options, duration, std::u16string(wave)});
}

// A mode file with three blocks, one of them with an empty wave.
class ModeWithBlocks : public ::testing::Test {
 protected:
  // Kept apart from the blocks, so that tests can put an expected new block exactly between the
  // two.
  const std::u16string m_entries = u"<Mode>\n\t<Mode Name : Quiet>\n";
  const std::u16string m_blocks = Block(u"Reminders", 1073741832, 10, u"\\Windows\\Alarm1.wav") +
                                  Block(u"New e-mail", -2147483640, 15, u"") +
                                  Block(u"Calendar alerts", 4, 0, u"\\Windows\\Beep.wav");
  // Declared after the two strings because members are initialised in declaration order and this
  // one reads both.
  ConfigFile m_mode = FromText(m_entries + m_blocks + u"<\\Mode>");
};

// The expected text is spelled out here rather than built with the formatter, so a change of tabs,
// spaces or line ends fails.
TEST(NotificationBlockFormat, GivenABlockWeShouldWriteTheFourTaggedLines) {
  EXPECT_EQ(Block(u"Reminders", 1073741832, 10, u"\\Windows\\Alarm1.wav"),
            u"\t<Notification : Reminders>\n\t\t<Options : 1073741832>\n\t\t<Duration : 10>\n"
            u"\t\t<Wave : \\Windows\\Alarm1.wav>\n");
}

// The second block has a negative Options value and an empty wave, so both the sign and a value of
// length 0 must survive writing and reading. Numbers 4, 0 and -1 must give an empty block.
TEST_F(ModeWithBlocks, GivenABlockNumberWeShouldReadThatBlockOrNothingPastTheLast) {
  const struct {
    int k;
    NotificationBlock expected;
  } cases[] = {
      {1, {u"Reminders", 1073741832, 10, u"\\Windows\\Alarm1.wav"}},
      {2, {u"New e-mail", -2147483640, 15, u""}},
      {3, {u"Calendar alerts", 4, 0, u"\\Windows\\Beep.wav"}},
      {4, {}},
      {0, {}},
      {-1, {}},
  };
  // Makes sure that number 4 in the cases really is one past the last block.
  ASSERT_EQ(m_mode.CountNotifications(), 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(GetNotificationBlock(m_mode, c.k), c.expected);
  }
}

// A count of 9 exceeds the three blocks and must give just those three, without padding.
TEST_F(ModeWithBlocks, GivenACountWeShouldListTheNamesOfThatManyBlocksInOrder) {
  using Names = std::vector<std::u16string>;
  const struct {
    int count;
    Names expected;
  } cases[] = {
      {3, {u"Reminders", u"New e-mail", u"Calendar alerts"}},
      {2, {u"Reminders", u"New e-mail"}},
      {9, {u"Reminders", u"New e-mail", u"Calendar alerts"}},
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(NotificationBlockNames(m_mode, c.count), c.expected);
  }
  // A block whose name cannot be read still holds its place.
  ConfigFile damaged = FromText(u"\t<Notification>\n" + m_blocks);
  // The first opening's ">" comes before the next colon, which belongs to Reminders, so its name
  // reads empty instead of borrowing that one.
  EXPECT_EQ(NotificationBlockNames(damaged, 2), (Names{u"", u"Reminders"}));
}

// A block is the one whose opening entry names it: the same text elsewhere
// (the mode's name, another block's name holding it, a wave path) is no block.
struct NameElsewhereCase {
  const char* given;
  std::u16string text;
  std::u16string_view name;
  // Each case puts the block second and gives it the values 3, 4 and "b", so the tests can share
  // their expectations.
  int k;  // the block of that name
};

// A plain search for the name would stop too early in each text: at the mode's name, inside "New
// e-mail", or in the path of the first block's wave.
std::vector<NameElsewhereCase> NameElsewhereCases() {
  return {
      {"the mode's name",
       u"<Mode>\n\t<Mode Name : Reminders>\n" + Block(u"Alarms", 1, 2, u"a") +
           Block(u"Reminders", 3, 4, u"b") + u"<\\Mode>",
       u"Reminders", 2},
      {"a longer block name first",
       u"<Mode>\n" + Block(u"New e-mail", 1, 2, u"a") + Block(u"e-mail", 3, 4, u"b") + u"<\\Mode>",
       u"e-mail", 2},
      {"a wave path",
       u"<Mode>\n" + Block(u"Alarms", 1, 2, u"\\Windows\\Reminders.wav") +
           Block(u"Reminders", 3, 4, u"b") + u"<\\Mode>",
       u"Reminders", 2},
  };
}

TEST(NotificationBlockRead, GivenTheNameElsewhereWeShouldReadTheNamedBlock) {
  for (const NameElsewhereCase& c : NameElsewhereCases()) {
    SCOPED_TRACE(c.given);
    ConfigFile mode = FromText(c.text);
    EXPECT_EQ(GetNotificationBlock(mode, c.k),
              (NotificationBlock{std::u16string(c.name), 3, 4, u"b"}));
    // The wave "x" occurs in neither block, so getting it back would mean that the Wave entry was
    // not found.
    std::optional<NotificationValues> values = ReadOrAddNotification(mode, c.name, u"x");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->options, 3);
    EXPECT_EQ(values->wave, u"b");
    EXPECT_EQ(mode.Text(), c.text) << "nothing inserted";
  }
}

TEST(NotificationBlockWrite, GivenTheNameElsewhereWeShouldWriteTheNamedBlock) {
  for (const NameElsewhereCase& c : NameElsewhereCases()) {
    SCOPED_TRACE(c.given);
    ConfigFile mode = FromText(c.text);
    // Taken before the write, to show that the block standing above the named one is left alone.
    const NotificationBlock first = GetNotificationBlock(mode, 1);
    SetNotificationValues(mode, {std::u16string(c.name), 7, 8, u"c"});
    EXPECT_EQ(GetNotificationBlock(mode, c.k),
              (NotificationBlock{std::u16string(c.name), 7, 8, u"c"}));
    EXPECT_EQ(GetNotificationBlock(mode, 1), first);
    // Still two blocks, so the values were rewritten in place and no third block was inserted.
    EXPECT_EQ(mode.CountNotifications(), 2);
  }
}

// The first three texts give no readable name, so block 1 comes back empty. In the text cut short,
// Options reads 7, but Duration has no ">" and stays 0 rather than 3. Entries closed early read as
// empty, which gives 0 for Options.
TEST(NotificationBlockRead, GivenDamagedBlocksWeShouldStayInsideTheText) {
  const struct {
    const char* given;
    std::u16string_view text;
    NotificationBlock expected;
  } cases[] = {
      {"a tag at the end", u"<Mode>\n\t<Notification", {}},
      {"no name", u"\t<Notification :>\n\t\t<Options : 5>", {}},
      {"no closer", u"\t<Notification : Alarms", {}},
      {"entries cut short",
       u"\t<Notification : Alarms>\n\t\t<Options : 7>\n\t\t<Duration : 3",
       {u"Alarms", 7, 0, u""}},
      {"entries closed early",
       u"\t<Notification : Alarms>\n\t\t<Options :>\n\t\t<Wave :>",
       {u"Alarms", 0, 0, u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(GetNotificationBlock(FromText(c.text), 1), c.expected);
  }
}

TEST_F(ModeWithBlocks, GivenAKnownNameWeShouldReadItsValuesAndLeaveTheTextAlone) {
  // An own copy of the text, so an edit of the mode could not change the expected value along with
  // it.
  const std::u16string before = m_mode.CopyText();
  auto found = ReadOrAddNotification(m_mode, u"Calendar alerts", u"ignored");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->options, 4);
  EXPECT_EQ(found->duration, 0);
  EXPECT_EQ(found->wave, u"\\Windows\\Beep.wav");
  EXPECT_EQ(m_mode.Text(), before);
}

// The given wave is the fallback only when the block has no Wave entry; the block itself is found,
// so nothing is added.
TEST(NotificationBlockRead, GivenAKnownNameWithoutEntriesWeShouldKeepTheGivenWave) {
  ConfigFile mode = FromText(u"\t<Notification : Alarms>\n<\\Mode>");
  auto found = ReadOrAddNotification(mode, u"Alarms", u"given.wav");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->options, 0);
  EXPECT_EQ(found->duration, 0);
  EXPECT_EQ(found->wave, u"given.wav");
}

// The returned values and the inserted ones differ on purpose: the call gives 0 and 0, while the
// text holds 1073741832 and 10.
TEST_F(ModeWithBlocks, GivenAnUnknownNameWeShouldInsertADefaultBlockAboveTheFirst) {
  auto added = ReadOrAddNotification(m_mode, u"Voice mail", u"\\Windows\\Voice.wav");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->options, 0);
  EXPECT_EQ(added->duration, 0);
  EXPECT_EQ(m_mode.Text(), m_entries +
                               Block(u"Voice mail", 1073741832, 10, u"\\Windows\\Voice.wav") +
                               m_blocks + u"<\\Mode>");
}

// The first insert finds no block and goes before the mode's end tag. The second finds the first
// event's block and goes above it, which makes "First event" block 2.
TEST(NotificationBlockRead, GivenAModeWithoutBlocksWeShouldInsertInOrderOfArrivalReversed) {
  ConfigFile mode = FromText(u"<Mode>\n\t<A : 1>\n<\\Mode>");
  ReadOrAddNotification(mode, u"First event", u"1.wav");
  ReadOrAddNotification(mode, u"Second event", u"2.wav");
  EXPECT_EQ(mode.Text(), u"<Mode>\n\t<A : 1>\n" + Block(u"Second event", 1073741832, 10, u"2.wav") +
                             Block(u"First event", 1073741832, 10, u"1.wav") + u"<\\Mode>");
  EXPECT_EQ(GetNotificationBlock(mode, 2),
            (NotificationBlock{u"First event", 1073741832, 10, u"1.wav"}));
}

// An empty text gives no values at all. A text with neither a block nor a mode end tag gives zeros
// and the given wave, but stays as it was.
TEST(NotificationBlockRead, GivenNoAnchorOrNoTextWeShouldInsertNothing) {
  ConfigFile empty;
  EXPECT_FALSE(ReadOrAddNotification(empty, u"Alarms", u"a.wav"));
  EXPECT_EQ(empty.Text(), u"");

  ConfigFile global = FromText(u"<Kivanta>\n<\\Kivanta>");
  auto result = ReadOrAddNotification(global, u"Alarms", u"a.wav");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->options, 0);
  EXPECT_EQ(global.Text(), u"<Kivanta>\n<\\Kivanta>");
}

// The middle block's empty wave is written "<Wave : >", where begin equals end, so it can be
// filled. The longer path moves the third block along, which must still read the same.
TEST_F(ModeWithBlocks, GivenNewValuesWeShouldRewriteTheNamedBlockOnly) {
  SetNotificationValues(m_mode, {u"New e-mail", 1073741832, 30, u"\\My Documents\\mail.wav"});
  EXPECT_EQ(GetNotificationBlock(m_mode, 2),
            (NotificationBlock{u"New e-mail", 1073741832, 30, u"\\My Documents\\mail.wav"}));
  EXPECT_EQ(GetNotificationBlock(m_mode, 1),
            (NotificationBlock{u"Reminders", 1073741832, 10, u"\\Windows\\Alarm1.wav"}));
  EXPECT_EQ(GetNotificationBlock(m_mode, 3),
            (NotificationBlock{u"Calendar alerts", 4, 0, u"\\Windows\\Beep.wav"}));
  EXPECT_EQ(m_mode.CountNotifications(), 3);
}

// A block whose opening entry has no closer names nothing: a new block goes
// above it.
TEST(NotificationBlockWrite, GivenAnOpeningWithoutCloserWeShouldSetANewBlockAboveIt) {
  // Without any ">" the name cannot be read, yet the tag with its tab still serves as the
  // insertion point, here at the very start.
  ConfigFile mode = FromText(u"\t<Notification : Alarms");
  SetNotificationValues(mode, {u"Alarms", 1, 2, u"x"});
  EXPECT_EQ(mode.Text(), Block(u"Alarms", 1, 2, u"x") + u"\t<Notification : Alarms");
}

// Unlike ReadOrAddNotification, this inserts the caller's own Options and Duration, not the
// defaults.
TEST_F(ModeWithBlocks, GivenAnUnknownNameWeShouldSetANewBlockAboveTheFirst) {
  SetNotificationValues(m_mode, {u"Voice mail", -1, 5, u"v.wav"});
  EXPECT_EQ(m_mode.Text(),
            m_entries + Block(u"Voice mail", -1, 5, u"v.wav") + m_blocks + u"<\\Mode>");
}

// In the first text there is no block to insert above. In the second the block is found, but none
// of its entries has room between the colon and the ">", so all three are skipped.
TEST(NotificationBlockWrite, GivenNoBlocksOrDamagedEntriesWeShouldChangeNothingThere) {
  const struct {
    const char* given;
    std::u16string_view text;
    std::u16string_view name;
  } cases[] = {
      {"a mode without blocks", u"<Mode>\n\t<A : 1>\n<\\Mode>", u"Voice mail"},
      {"entries closed early",
       u"\t<Notification : Alarms>\n\t\t<Options :>\n\t\t<Duration :>\n\t\t<Wave :>\n", u"Alarms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ConfigFile mode = FromText(c.text);
    SetNotificationValues(mode, {std::u16string(c.name), 1, 2, u"x"});
    EXPECT_EQ(mode.Text(), c.text);
  }
}

}  // namespace
}  // namespace kiv
