#include "KivTools/modes/misc_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/code_mask.h"
#include "common/text.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using Lines = std::vector<std::string>;
using platform::Hive;

const std::u16string kLap = u"\\Comm\\Security\\LASSD\\LAP\\lap_pw";
const std::u16string kPrompt =
    u"\\Comm\\Security\\LASSD\\AE\\{50C13377-C66D-400C-889E-C316FC4AB374}";

// Builds the pair of entries that ReadMaskedCode needs: the character count, and the password
// after masking. The mask works in place on a copy, so the caller's text stays readable for later
// checks.
std::u16string MaskedEntry(std::u16string_view password) {
  std::u16string masked(password);
  ApplyCodeMask(masked, masked.size());
  return u"\t<PasswordLen : " + ToText(static_cast<int>(masked.size())) +
         u">\n\t<PasswordValue : " + masked + u">\n";
}

// Wraps the entries in the opening and closing lines of a mode section, so each test states just
// the entries it is about.
ConfigFile Mode(std::u16string_view entries) {
  ConfigFile mode;
  mode.AppendText(u"<Mode>\n");
  mode.AppendText(entries);
  mode.AppendText(u"<\\Mode>\n");
  return mode;
}

// A missing value comes back as 0xDEAD, so it cannot pass for an expected 0.
uint32_t Dword(Hive hive, std::u16string_view key, std::u16string_view name) {
  return platform::RegReadDword(hive, key, name).value_or(0xDEAD);
}

// A missing key or value gives an empty vector, which differs from the stored single byte 0x00.
std::vector<uint8_t> PowrPass() {
  auto key = platform::RegKey::Open(Hive::CurrentUser, u"ControlPanel\\Owner");
  auto value = key ? key->Query(u"PowrPass") : std::nullopt;
  return value ? value->data : std::vector<uint8_t>{};
}

class MiscSettings : public ::testing::Test {
 protected:
  // The journal since the last call.
  Lines Journal() { return m_device.NewJournalLines(); }

  // GoogleTest builds a new fixture for each test, so each one has its own device object and
  // journal position.
  test::TestDevice m_device;
};

// One ScreenState text and the complete list of journal lines it should cause; an empty list means
// that no call may be made.
struct ScreenCase {
  const char16_t* state;
  Lines calls;
};

TEST_F(MiscSettings, GivenEachScreenStateWeShouldSwitchPowerOrRotateOrDoNothing) {
  // Each power change is preceded by this query, so it is expected in front of both power calls
  // and in none of the rotations.
  const std::string query = "ExtEscape QUERYESCSUPPORT 0x1803";
  const ScreenCase cases[] = {
      {u"0", {query, "ExtEscape SETPOWERMANAGEMENT 12 1 4"}},
      {u"1", {query, "ExtEscape SETPOWERMANAGEMENT 12 1 1"}},
      {u"2", {"ChangeDisplaySettingsEx 192 0x800000 0 0x0"}},
      {u"3", {"ChangeDisplaySettingsEx 192 0x800000 4 0x0"}},
      {u"4", {"ChangeDisplaySettingsEx 192 0x800000 1 0x0"}},
      {u"5", {}},
      {u"6", {}},
      {u"-1", {}},
      {u"", {}},
      {u"x", {query, "ExtEscape SETPOWERMANAGEMENT 12 1 4"}},  // reads as 0
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(std::string(c.state, c.state + std::char_traits<char16_t>::length(c.state)));
    // All cases share one device, and Journal returns just the lines added by this round.
    ApplyMiscSettings(Mode(u"\t<ScreenState : " + std::u16string(c.state) + u">\n"));
    EXPECT_EQ(Journal(), c.calls);
  }
  // "4" was the last case that rotated. The later ones, including "x", which switches power, must
  // leave its orientation standing.
  EXPECT_EQ(platform::GetDisplayOrientation(), platform::DisplayOrientation::Deg90);
}

TEST_F(MiscSettings, GivenADisplayWithoutThePowerEscapeWeShouldLeaveTheScreenAlone) {
  // With the escape reported as unsupported, the query should be the one line in the journal and
  // no power state should be recorded.
  test::TestDevice::SetState("device.display.power_escape", "0");
  EXPECT_EQ(SetDisplayPower(0), 0);
  EXPECT_EQ(Journal(), (Lines{"ExtEscape QUERYESCSUPPORT 0x1803"}));
  EXPECT_EQ(test::TestDevice::State("state.display.power"), std::nullopt);
}

TEST_F(MiscSettings, GivenSoundProgramAndNumberWeShouldRunThemInOrder) {
  // The entries are listed in a different order from the one expected below, which shows that the
  // run order comes from the code and not from the file.
  ApplyMiscSettings(
      Mode(u"\t<PhoneNumber : 0800 123>\n\t<ProgramToRun : \\Windows\\CPROG.EXE>\n"
           u"\t<ModeSound : \\Windows\\Alarm1.wav>\n"));
  EXPECT_EQ(Journal(), (Lines{"PlaySound \\Windows\\Alarm1.wav 0x1",
                              "CreateProcess \\windows\\cprog.exe \"\" 0x10",
                              "PhoneMakeCall \"0800 123\" 0x1"}));
  EXPECT_EQ(DialNumber(u"5551234"), 1);
  EXPECT_EQ(DialNumber(u""), 0);
  // Drops the line left by the direct DialNumber call, so the next check sees just the calls of
  // the empty entries.
  Journal();
  ApplyMiscSettings(Mode(u"\t<PhoneNumber : >\n\t<ModeSound : >\n\t<ProgramToRun : >\n"));
  EXPECT_TRUE(Journal().empty());
}

TEST_F(MiscSettings, GivenAShortcutWeShouldOnlyExecuteItThroughTheShell) {
  // The shell has to find a real shortcut to follow. Its text is the target's length, a '#' and
  // the target: "\Windows\cprog.exe" has 18 characters.
  std::ofstream(m_device.HostPath(u"\\Windows\\Phone.lnk"), std::ios::binary)
      << "18#\\Windows\\cprog.exe";
  StartModeProgram(u"\\Windows\\Phone.LNK");
  // The second line comes from the shell following the shortcut. It keeps the target's own case
  // and has flags 0x0, where a direct start by StartModeProgram is lower-cased and has 0x10.
  EXPECT_EQ(Journal(), (Lines{"ShellExecuteEx \\windows\\phone.lnk \"\" 1",
                              "CreateProcess \\Windows\\cprog.exe \"\" 0x0"}));
  StartModeProgram(u"\\Windows\\missing.exe");
  // The path is not checked for existence beforehand, so the attempt to start a missing program
  // still shows in the journal.
  EXPECT_EQ(Journal(), (Lines{"CreateProcess \\windows\\missing.exe \"\" 0x10"}));
}

TEST_F(MiscSettings, GivenPasswordStatesOtherThanExactlyZeroOrOneWeShouldTouchNoPassword) {
  for (const char16_t* state : {u"2", u"01", u"", u" 1", u"1 "}) {
    // A valid password and a timeout are supplied as well, so an empty journal can be put down to
    // the state text alone.
    ApplyMiscSettings(Mode(u"\t<PasswordState : " + std::u16string(state) + u">\n" +
                           MaskedEntry(u"1234") + u"\t<PasswordTimeout : 5>\n"));
    EXPECT_TRUE(Journal().empty());
  }
}

// A password and its PasswordType text, with the two policy values expected from them.
struct PinCase {
  const char16_t* password;
  const char16_t* type;
  uint32_t complexity;
  uint32_t pin;
};

TEST_F(MiscSettings, GivenAPasswordToSetWeShouldActivateItAndWriteItsPolicy) {
  const PinCase cases[] = {
      {u"1234", u"1", 1, 1},
      {u"123456", u"1", 1, 0},
      {u"abcd", u"0", 0, 0},
      {u"ab>:", u"1", 1, 1},
      {u"1234", u"x", 0, 0},
      // Any other kind is written as stored; only kind 1 is a PIN.
      {u"1234", u"2", 2, 0},
      {u"1234", u"-7", 0xFFFFFFF9, 0},
  };
  std::u16string previous;
  for (const PinCase& c : cases) {
    SCOPED_TRACE(platform::WideToMultiByte(c.password));
    ASSERT_TRUE(platform::SetPassword(previous, u""));  // no device password each time
    previous = c.password;
    ApplyMiscSettings(Mode(u"\t<PasswordState : 1>\n" + MaskedEntry(c.password) +
                           u"\t<PasswordType : " + c.type + u">\n\t<PasswordTimeout : 90>\n"));
    EXPECT_TRUE(platform::GetPasswordActive());
    EXPECT_TRUE(platform::CheckPassword(c.password));
    EXPECT_EQ(PowrPass(), std::vector<uint8_t>{0x01});
    EXPECT_EQ(Dword(Hive::LocalMachine, kLap, u"PasswordComplexity"), c.complexity);
    EXPECT_EQ(Dword(Hive::LocalMachine, kLap, u"Pin"), c.pin);
    EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyValue"), 90u);
    EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyType"), 1u);
  }
  for (const std::string& line : Journal()) {
    EXPECT_EQ(line.find("123456"), std::string::npos) << line;
    EXPECT_EQ(line.find("abcd"), std::string::npos) << line;
  }
}

TEST_F(MiscSettings, GivenAPasswordToRemoveWeShouldClearItWithKindZero) {
  platform::SetPassword(u"", u"1234");
  platform::SetPasswordActive(true, u"1234");
  // PasswordType 1 and a four-character password would give complexity 1 and Pin 1 when setting.
  // The zeros below show that removal overrides them, and the timeout of 90 too.
  ApplyMiscSettings(Mode(u"\t<PasswordState : 0>\n" + MaskedEntry(u"1234") +
                         u"\t<PasswordType : 1>\n\t<PasswordTimeout : 90>\n"));
  EXPECT_FALSE(platform::GetPasswordActive());
  EXPECT_TRUE(platform::CheckPassword(u""));
  EXPECT_EQ(PowrPass(), std::vector<uint8_t>{0x00});
  EXPECT_EQ(Dword(Hive::LocalMachine, kLap, u"PasswordComplexity"), 0u);
  EXPECT_EQ(Dword(Hive::LocalMachine, kLap, u"Pin"), 0u);
  EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyValue"), 0u);
  EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyType"), 0u);
}

TEST_F(MiscSettings, GivenAnotherActivePasswordWeShouldKeepItButStillWriteThePrompt) {
  platform::SetPassword(u"", u"9999");
  platform::SetPasswordActive(true, u"9999");
  // Discards the lines of the setup calls, so the exact list below starts with the mode's own
  // first call.
  Journal();
  ApplyMiscSettings(Mode(u"\t<PasswordState : 1>\n" + MaskedEntry(u"1234") +
                         u"\t<PasswordType : 1>\n\t<PasswordTimeout : 30>\n"));
  const std::string prompt = "RegSetValue HKLM " + platform::WideToMultiByte(kPrompt);
  // The refused check ends the password step, and the prompt values follow directly with no policy
  // or PowrPass write between them. 30 minutes is 0x1E.
  EXPECT_EQ(Journal(), (Lines{"GetPasswordActive", "CheckPassword ***",
                              prompt + " AEFrequencyValue REG_DWORD 0x0000001E",
                              prompt + " AEFrequencyType REG_DWORD 0x00000001"}));
  EXPECT_TRUE(platform::CheckPassword(u"9999"));
  EXPECT_EQ(PowrPass(), std::vector<uint8_t>{0x00});
  EXPECT_EQ(Dword(Hive::LocalMachine, kLap, u"Pin"), 0u);
}

TEST_F(MiscSettings, GivenNoStoredPasswordWeShouldSetNoneButWriteThePrompt) {
  // The negative timeout is held to 0 minutes, yet the type is still 1 because the change is a
  // set.
  ApplyMiscSettings(Mode(u"\t<PasswordState : 1>\n\t<PasswordTimeout : -15>\n"));
  EXPECT_FALSE(platform::GetPasswordActive());
  EXPECT_TRUE(platform::CheckPassword(u""));
  EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyValue"), 0u);
  EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyType"), 1u);
}

TEST_F(MiscSettings, GivenAMissingPromptKeyWeShouldCreateIt) {
  // Makes sure the parent exists, so that the failed open further down can be blamed on the
  // removed key itself.
  auto parent = platform::RegKey::Open(Hive::LocalMachine, u"\\Comm\\Security\\LASSD\\AE");
  ASSERT_TRUE(parent);
  ASSERT_TRUE(test::TestDevice::RemoveRegistryKey(Hive::LocalMachine, kPrompt));
  ASSERT_FALSE(platform::RegKey::Open(Hive::LocalMachine, kPrompt));
  EXPECT_EQ(SetPasswordPrompt(PasswordChange::Set, u"12"), 1);
  EXPECT_EQ(Dword(Hive::LocalMachine, kPrompt, u"AEFrequencyValue"), 12u);
}

}  // namespace
}  // namespace kiv
