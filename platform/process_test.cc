#include "platform/process.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct SplitCase {
  const char16_t* commandLine;
  std::vector<std::u16string> words;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

// Given a command line, we should get the words the device runtime hands to
// main: blanks separate, double quotes group and are dropped.
TEST_P(SplitCommandLineTest, GivesTheRuntimeWords) {
  EXPECT_EQ(SplitCommandLine(GetParam().commandLine), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(SplitCase{u"", {}}, SplitCase{u"   \t ", {}}, SplitCase{u"Tools", {u"Tools"}},
                      SplitCase{u"SetMode 3", {u"SetMode", u"3"}},
                      SplitCase{u"  SetMode \t  3  ", {u"SetMode", u"3"}},
                      SplitCase{u"\"two words\" one", {u"two words", u"one"}},
                      SplitCase{u"a\"b c\"d", {u"ab cd"}}, SplitCase{u"\"\" x", {u"", u"x"}},
                      SplitCase{u"x \"\"", {u"x", u""}},
                      SplitCase{u"\"unbalanced rest  of line", {u"unbalanced rest  of line"}},
                      SplitCase{u"a \"b", {u"a", u"b"}},
                      SplitCase{u"\\windows\\cprog.exe -n", {u"\\windows\\cprog.exe", u"-n"}},
                      SplitCase{u"tab\tseparated", {u"tab", u"separated"}},
                      SplitCase{u"\"\"\"\"", {u""}}));

// Given a very long command line, we should keep every word whole.
TEST(SplitCommandLineLongTest, KeepsTenThousandWords) {
  std::u16string line;
  for (int i = 0; i < 10000; ++i) {
    line += (i % 2 == 0 ? u"word " : u"\"two words\" ");
  }
  std::vector<std::u16string> words = SplitCommandLine(line);
  ASSERT_EQ(words.size(), 10000u);
  EXPECT_EQ(words[9998], u"word");
  EXPECT_EQ(words[9999], u"two words");
}

}  // namespace
}  // namespace platform
