/*
 * These tests feed profile text, inline or written to a temporary folder, through ParseProfile and
 * LoadProfile. They check either the parsed Profile or the error that takes its place. One text
 * using many directives covers the good path, a table covers refusals, and two small files cover
 * includes. Reading relies only on the returned ProfileLoad, so a failed load must be caught
 * before the profile inside it is used.
 */
#include "emulator/setup/profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/emulated/storage/registry_text.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

using platform::Hive;
using platform::RegType;
using ::testing::HasSubstr;

// Given a profile text with every directive, we should read keys, values
// (the default value included), files and device states.
TEST(ParseProfileTest, ReadsEveryDirective) {
  // The text is a raw string, so each backslash in it is a single character, while the expected
  // paths below have to double theirs.
  ProfileLoad load = ParseProfile(R"(# a comment
oem "Some Phone 1"
screen 480 640 192

key HKCU \ControlPanel\Volume
dword Volume 0x99999999
dword Negative -1
sz "" "Display name"
sz Wave ""
key HKLM "SOFTWARE\With Space"
binary PowrPass 01ff
dir "\My Documents"
file \Windows\a.wav tone 440 10
file \Windows\b.mid midi 60
file \Windows\c.exe text "stand in"
start \windows\C.EXE
run \Windows\Tray.exe kivtray
)",
                                  "test.profile");
  // ASSERT rather than EXPECT: the next line dereferences the optional, so the test must stop here
  // when there is no profile.
  ASSERT_TRUE(load.profile) << load.error;
  const Profile& profile = *load.profile;
  EXPECT_EQ(profile.oemInfo, "Some Phone 1");
  EXPECT_EQ(profile.screenWidth, 480);
  EXPECT_EQ(profile.screenHeight, 640);
  EXPECT_EQ(profile.screenDpi, 192);
  ASSERT_EQ(profile.keys.size(), 2u);
  EXPECT_EQ(profile.keys[0].hive, Hive::CurrentUser);
  EXPECT_EQ(profile.keys[0].path, u"\\ControlPanel\\Volume");
  const std::vector<ProfileValue>& values = profile.keys[0].values;
  ASSERT_EQ(values.size(), 4u);
  // This value is above the largest signed 32-bit number, so the parser has to take the full
  // unsigned range.
  EXPECT_EQ(platform::emulated::DwordOf(values[0].value.data), 0x99999999u);
  // A negative number is stored as its two's complement, so -1 becomes 0xFFFFFFFF.
  EXPECT_EQ(platform::emulated::DwordOf(values[1].value.data), 0xFFFFFFFFu);
  EXPECT_EQ(values[2].name, u"");
  EXPECT_EQ(values[2].value.type, RegType::Sz);
  EXPECT_EQ(platform::emulated::StringOf(values[2].value.data), u"Display name");
  // A string value written as "" still carries its UTF-16 terminator, hence two zero bytes and not
  // an empty vector.
  EXPECT_EQ(values[3].value.data, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(profile.keys[1].hive, Hive::LocalMachine);
  EXPECT_EQ(profile.keys[1].path, u"SOFTWARE\\With Space");
  // Hex pairs become bytes in the order written: 01ff gives 0x01, then 0xFF.
  EXPECT_EQ(profile.keys[1].values[0].value.data, (std::vector<uint8_t>{0x01, 0xFF}));
  // The directory counts as one of the four entries; the run line adds none, as its link goes to
  // runPrograms.
  ASSERT_EQ(profile.files.size(), 4u);
  EXPECT_TRUE(profile.files[0].directory);
  EXPECT_EQ(profile.files[0].path, u"\\My Documents");
  EXPECT_EQ(profile.files[1].bytes.size(), 44u + 80u);  // 10 ms at 8 kHz
  EXPECT_EQ(std::string(profile.files[3].bytes.begin(), profile.files[3].bytes.end()), "stand in");
  // The path keeps the case of the start line, though the file line spelled it \Windows\c.exe: the
  // match between the two ignores case.
  EXPECT_EQ(profile.startPrograms, std::vector<std::u16string>{u"\\windows\\C.EXE"});
  ASSERT_EQ(profile.runPrograms.size(), 1u);
  EXPECT_EQ(profile.runPrograms[0].path, u"\\Windows\\Tray.exe");
  EXPECT_EQ(profile.runPrograms[0].program, "kivtray");
}

// The text may open with good lines that set the scene, but its faulty line must come last. The
// message is a part of the expected error, not the whole of it.
struct BadLine {
  const char* text;
  const char* message;
};

// Given a faulty line, we should refuse the profile and name the file, the
// line and the fault.
TEST(ParseProfileTest, RejectsFaultyLinesWithTheirPlace) {
  // Some cases sit right at a limit: 4294967296 is 2^32, one more than a dword holds, and "binary
  // B 0" has half a pair. The start case names an entry that exists but is a directory.
  const BadLine cases[] = {
      {"colour blue", "unknown directive 'colour'"},
      {"dword Volume 1", "a value before any 'key' line"},
      {"key HKXX \\A", "unknown hive 'HKXX'"},
      {"key HKCU \\A\ndword V 0x1G", "'0x1G' is not a number"},
      {"key HKCU \\A\ndword V 4294967296", "is not a number"},
      {"key HKCU \\A\nbinary B 0", "is not pairs of hex digits"},
      {"key HKCU", "wrong number of words for 'key'"},
      {"screen 240 320", "wrong number of words for 'screen'"},
      {"file \\a.wav tone 440", "file kinds"},
      {"file \\a.wav ogg", "file kinds"},
      {"include no-such-profile", "cannot read included"},
      {"dir \\Windows\nstart \\Windows", "is no file of the profile"},
      {"run \\Windows\\Tray.lnk kivtray", "run: PATH.exe"},
      {"run \\Windows\\Tray.exe ../kivdevice", "run: PATH.exe"},
      {"run \\Windows\\Tray.exe", "wrong number of words for 'run'"},
  };
  for (const BadLine& c : cases) {
    std::string text = std::string("# first line\n") + c.text + "\n";
    auto line = std::count(text.begin(), text.end(), '\n');  // the faulty line is the last
    ProfileLoad load = ParseProfile(text, "bad.profile");
    EXPECT_FALSE(load.profile) << c.text;
    EXPECT_THAT(load.error, HasSubstr("bad.profile:" + std::to_string(line) + ": ")) << c.text;
    EXPECT_THAT(load.error, HasSubstr(c.message)) << c.text;
  }
}

// Given a profile that includes another and then overrides a state, we
// should get both profiles' keys and the last word on each state.
TEST(ParseProfileTest, IncludesBaseProfiles) {
  kiv::test::TempFolder dir("kivprofile");
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // on disk before LoadProfile reads them.
  std::ofstream(dir.path() / "base.profile") << "oem \"Base\"\nkey HKCU \\Base\n";
  std::ofstream(dir.path() / "model.profile")
      << "include base\noem \"Model X500\"\nkey HKCU \\Model\n";
  ProfileLoad load = LoadProfile("model", dir.path());
  ASSERT_TRUE(load.profile) << load.error;
  EXPECT_EQ(load.profile->oemInfo, "Model X500");
  // Keys add up across the include, the base's first because its include line comes first, whereas
  // the later oem line replaces the earlier one.
  ASSERT_EQ(load.profile->keys.size(), 2u);
  EXPECT_EQ(load.profile->keys[0].path, u"\\Base");
  EXPECT_EQ(load.profile->keys[1].path, u"\\Model");
}

// Given a name that is no profile, we should say so.
TEST(LoadProfileTest, ReportsMissingProfiles) {
  // An empty name and one that climbs out of the folder must fail like a missing profile, with an
  // error text and no profile.
  for (const char* name : {"no-such-profile", "", "../standard"}) {
    ProfileLoad load = LoadProfile(name);
    EXPECT_FALSE(load.profile) << name;
    EXPECT_FALSE(load.error.empty()) << name;
  }
  // The streamed message is evaluated only on failure, so the second load runs just to show its
  // error.
  EXPECT_TRUE(LoadProfile("standard").profile) << LoadProfile("standard").error;
}

}  // namespace
}  // namespace emulator
