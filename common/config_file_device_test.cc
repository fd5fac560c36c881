#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/config_file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using State = ConfigFile::State;

std::u16string WithoutCr(std::u16string text) {
  std::erase(text, u'\r');
  return text;
}

// A device with one data file whose bytes a test sets and reads back.
class ConfigFileOnDevice : public ::testing::Test {
 protected:
  const std::u16string m_path = u"\\My Documents\\Data.txt";

  void Write(std::string_view bytes) {
    // Binary mode here and in Read keeps CR LF pairs and zero bytes as they are.
    std::ofstream out(m_device.HostPath(m_path), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string Read() const {
    std::ifstream in(m_device.HostPath(m_path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool Exists() const { return std::filesystem::exists(m_device.HostPath(m_path)); }

  test::TestDevice m_device;
};

TEST_F(ConfigFileOnDevice, GivenAMissingFileWeShouldFailAndCreateItOnlyWhenSavedWithText) {
  ConfigFile file;
  EXPECT_FALSE(file.Open(m_path));
  EXPECT_EQ(file.state(), State::Empty);
  EXPECT_EQ(file.Text(), u"");
  EXPECT_EQ(file.GetValue(u"Lock", ConfigFile::Fallback::Key), u"Lock");
  // An empty text writes nothing. The failed Open has still kept the path, so the later save can
  // create the file.
  EXPECT_FALSE(file.Save());
  EXPECT_FALSE(Exists());

  file.SetValue(u"TimeInterval", u"0:10");
  EXPECT_TRUE(file.Save());
  EXPECT_EQ(Read(), "<TimeInterval : 0:10>\r\n\r\n");
}

TEST_F(ConfigFileOnDevice, GivenAnEmptyFileWeShouldTreatItAsMissing) {
  Write("");
  ConfigFile file;
  EXPECT_FALSE(file.Open(m_path));
  EXPECT_EQ(file.state(), State::Empty);
  EXPECT_EQ(Read(), "");
}

TEST_F(ConfigFileOnDevice, GivenCrLfLinesWeShouldReadValuesAndWriteTheSameBytesBack) {
  const std::string bytes = "<Mode>\r\n\t<Ring Tone : mystic >\r\n\t<Sim Code : >\r\n<\\Mode>";
  Write(bytes);
  ConfigFile file;
  ASSERT_TRUE(file.Open(m_path));
  EXPECT_EQ(file.state(), State::Mapped);
  EXPECT_EQ(file.GetValue(u"Ring Tone"), u"mystic ");
  EXPECT_EQ(file.GetValue(u"Sim Code", ConfigFile::Fallback::Key), u"");
  // Writing back the value just read leaves the text equal, so a difference in the bytes would
  // come from loading or saving.
  file.SetValue(u"Ring Tone", u"mystic ");
  EXPECT_TRUE(file.Save());
  EXPECT_EQ(Read(), bytes);
}

TEST_F(ConfigFileOnDevice, GivenInsertedLinesWeShouldWriteEveryLineEndAsCrLf) {
  Write("<Kivanta>\r\n\t<SwitchOption : 1>\r\n\t<SwitchMode : -1>\r\n<\\Kivanta>");
  ConfigFile file;
  ASSERT_TRUE(file.Open(m_path));
  file.SetValue(u"OnCall", u"1");
  file.Save();
  // The new line was inserted with a bare line feed, yet it reaches the file with CR LF like its
  // neighbours.
  EXPECT_EQ(Read(),
            "<Kivanta>\r\n\t<SwitchOption : 1>\r\n\t<OnCall : 1>\r\n\t<SwitchMode : -1>\r\n"
            "<\\Kivanta>");
  ConfigFile again;
  ASSERT_TRUE(again.Open(m_path));
  EXPECT_EQ(again.GetValue(u"OnCall"), u"1");
  EXPECT_EQ(again.GetValue(u"SwitchMode"), u"-1");
}

TEST_F(ConfigFileOnDevice, GivenASavedObjectWeShouldKeepEditingAndSaveAgain) {
  Write("<Kivanta>\r\n\t<DefaultMode : 3>\r\n\t<SwitchMode : -1>\r\n<\\Kivanta>");
  ConfigFile file;
  ASSERT_TRUE(file.Open(m_path));
  file.SetValue(u"DefaultMode", u"4");
  EXPECT_TRUE(file.Save());
  EXPECT_EQ(file.state(), State::Detached);
  EXPECT_EQ(file.GetValue(u"DefaultMode"), u"4");
  file.SetValue(u"SwitchMode", u"2");
  EXPECT_TRUE(file.Save());
  EXPECT_EQ(file.state(), State::Detached);
  EXPECT_EQ(Read(), "<Kivanta>\r\n\t<DefaultMode : 4>\r\n\t<SwitchMode : 2>\r\n<\\Kivanta>");
}

TEST_F(ConfigFileOnDevice, GivenACloseWeShouldWriteNothingOnALaterSave) {
  const std::string bytes = "<A : 1>\r\n";
  Write(bytes);
  ConfigFile file;
  ASSERT_TRUE(file.Open(m_path));
  file.SetValue(u"A", u"2");
  file.Close();
  EXPECT_EQ(file.state(), State::Empty);
  EXPECT_EQ(file.Text(), u"");
  // Close keeps the path but empties the text, and that is what stops this save.
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(Read(), bytes);
}

TEST_F(ConfigFileOnDevice, GivenAFileThatStartsWithAZeroByteWeShouldReadPastItAndKeepAll) {
  Write(std::string("\0<A : 1>\r\n", 10));
  ConfigFile file;
  ASSERT_TRUE(file.Open(m_path));
  EXPECT_EQ(file.GetValue(u"A"), u"1");
  EXPECT_TRUE(file.Save());
  EXPECT_EQ(Read(), "<A : 1>\r\n");
}

// Given a zero byte only, the file reads empty and is not overwritten.
TEST_F(ConfigFileOnDevice, GivenOnlyZeroBytesWeShouldOpenEmptyAndNotOverwrite) {
  const std::string bytes("\0\0", 2);
  Write(bytes);
  ConfigFile file;
  ASSERT_TRUE(file.Open(m_path));
  EXPECT_EQ(file.Text(), u"");
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(Read(), bytes);
}

TEST_F(ConfigFileOnDevice, GivenTwoWritersWeShouldKeepTheLastSave) {
  Write("<A : 1>\r\n<B : 1>\r\n");
  ConfigFile first;
  ConfigFile second;
  ASSERT_TRUE(first.Open(m_path));
  ASSERT_TRUE(second.Open(m_path));
  // Both objects already hold the old text, so the save of first writes B back as 1.
  second.SetValue(u"B", u"2");
  second.Save();
  first.SetValue(u"A", u"2");
  first.Save();
  EXPECT_EQ(Read(), "<A : 2>\r\n<B : 1>\r\n");
  for (const auto& entry :
       std::filesystem::directory_iterator(m_device.HostPath(u"\\My Documents"))) {
    EXPECT_EQ(entry.path().filename(), "Data.txt") << "a temporary file was left behind";
  }
}

struct BadInput {
  const char* given;
  std::string bytes;
  std::u16string text;  // as read
};

TEST_F(ConfigFileOnDevice, GivenBadInputWeShouldReadWhatIsThereAndLoseNothingOnSave) {
  std::string binary;
  for (int i = 1; i < 256; ++i) {
    binary += static_cast<char>(i * 7 % 255 + 1);
  }
  std::string big;
  std::u16string bigText;
  for (int i = 0; i < 700; ++i) {
    big += "\t<Key : 12345>\r\n";
    bigText += u"\t<Key : 12345>\r\n";
  }
  const BadInput cases[] = {
      {"a truncated entry", "<Kivanta>\r\n\t<DefaultMode : 3", u"<Kivanta>\r\n\t<DefaultMode : 3"},
      {"no closer and no colon", "just some words\nand more", u"just some words\nand more"},
      {"a zero byte inside", std::string("<A : 1>\r\n\0<B : 2>", 17), u"<A : 1>\r\n<B : 2>"},
      {"zero bytes first, between entries and last",
       std::string("\0<Kivanta>\r\n\0\0\t<WatchCalendar : 1>\r\n<\\Kivanta>\0", 47),
       u"<Kivanta>\r\n\t<WatchCalendar : 1>\r\n<\\Kivanta>"},
      {"Windows-1252 text", "<Mode Name : caf\xe9>", u"<Mode Name : café>"},
      {"UTF-8 text", "<Mode Name : caf\xc3\xa9>", u"<Mode Name : café>"},
      {"text past the device buffer", big, bigText},
      {"binary bytes", binary, u""},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.given);
    Write(c.bytes);
    ConfigFile file;
    ASSERT_TRUE(file.Open(m_path));
    const std::u16string read = file.CopyText();
    if (!c.text.empty()) {
      EXPECT_EQ(read, c.text);
    }
    file.SetValue(u"Added", u"1");
    EXPECT_TRUE(file.Save());
    ConfigFile again;
    ASSERT_TRUE(again.Open(m_path));
    EXPECT_EQ(WithoutCr(again.CopyText()), WithoutCr(u"<Added : 1>\n" + read));
    EXPECT_EQ(again.GetValue(u"Added"), u"1");
  }
}

}  // namespace
}  // namespace kiv
