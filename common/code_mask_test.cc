/*
 * Checks the mask by itself and then through the config text that stores it. Masked wraps
 * ApplyCodeMask with an explicit key, so its results do not depend on a global file; ModeWith
 * builds a small mode text around a masked code, and PinMaskedWith searches for a PIN whose masked
 * form contains a delimiter. The last test puts a global file on a TestDevice to cover the choice
 * between the stored and the built-in key.
 */
#include "common/code_mask.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/data_paths.h"
#include "common/install_folder.h"
#include "common/text.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

std::u16string Masked(std::u16string text, std::u16string_view key = kDefaultCodeMaskKey) {
  ApplyCodeMask(text, text.size(), key);
  return text;
}

TEST(CodeMask, GivenAnyTextMaskingTwiceShouldRestoreItAndChangeOnlyTheLowFourBits) {
  const std::u16string texts[] = {u"",
                                  u"0",
                                  u"1234",
                                  u"00000000",
                                  u"Secret Pass 42!",
                                  u"<Sim Code : 12>",
                                  u"\u00e9\u4e2d\u0001",
                                  u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
  for (const std::u16string& text : texts) {
    std::u16string once = Masked(text);
    EXPECT_EQ(Masked(once), text);
    ASSERT_EQ(once.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      // The XOR value lies between 0 and 15, so the upper twelve bits must come through unchanged.
      EXPECT_EQ(once[i] & 0xFFF0, text[i] & 0xFFF0);
    }
  }
  // A mask that did nothing would pass the loop above.
  EXPECT_NE(Masked(u"0000000000000000"), u"0000000000000000");
}

TEST(CodeMask, GivenDigitsTheMaskedFormShouldStayBetween0x30And0x3F) {
  // Digits are 0x30 to 0x39, and changing the low four bits keeps them within 0x30 to 0x3F. That
  // range includes ":", "<" and ">", the marks of an entry.
  for (int pin = 0; pin < 10000; pin += 7) {
    std::u16string text = Ascii(std::to_string(pin));
    for (char16_t c : Masked(text)) {
      EXPECT_GE(c, 0x30);
      EXPECT_LE(c, 0x3F);
    }
  }
}

TEST(CodeMask, GivenACountWeShouldMaskOnlyThatManyCharactersAndStopAtTheEnd) {
  std::u16string text = u"123456";
  ApplyCodeMask(text, 3, kDefaultCodeMaskKey);
  EXPECT_EQ(text.substr(0, 3), Masked(u"123"));
  EXPECT_EQ(text.substr(3), u"456");
  std::u16string shortText = u"12";
  ApplyCodeMask(shortText, 1000, kDefaultCodeMaskKey);
  EXPECT_EQ(shortText, Masked(u"12"));
}

TEST(CodeMask, GivenAnotherKeyTheMaskShouldDifferAndAWrongSizedKeyShouldMeanTheBuiltInOne) {
  EXPECT_NE(Masked(u"1234567890", u"abcd"), Masked(u"1234567890"));
  EXPECT_EQ(Masked(u"1234567890", u"abc"), Masked(u"1234567890"));
  EXPECT_EQ(Masked(u"1234567890", u"abcde"), Masked(u"1234567890"));
}

// The first PIN whose masked form holds the character.
std::optional<std::u16string> PinMaskedWith(char16_t wanted) {
  for (int pin = 0; pin < 10000; ++pin) {
    // Keeps leading zeros: pin 42 becomes "10042" and then "0042".
    std::u16string text = Ascii(std::to_string(10000 + pin).substr(1));
    if (Masked(text).find(wanted) != std::u16string::npos) {
      return text;
    }
  }
  return std::nullopt;
}

ConfigFile ModeWith(std::u16string_view len, std::u16string_view masked) {
  ConfigFile mode;
  mode.AppendText(u"<Mode>\n\t<Sim Len : ");
  mode.AppendText(len);
  mode.AppendText(u">\n\t<Sim Code : ");
  mode.AppendText(masked);
  // The entry after the code gives an overlong read something to run into.
  mode.AppendText(u">\n\t<Radio State : 1>\n<\\Mode>\n");
  return mode;
}

TEST(ReadMaskedCode, GivenMaskedCodesWithDelimitersWeShouldReadThemBackWithTheirLength) {
  for (char16_t delimiter : {u'>', u':', u'<'}) {
    std::optional<std::u16string> pin = PinMaskedWith(delimiter);
    ASSERT_TRUE(pin);
    SCOPED_TRACE(std::string(pin->begin(), pin->end()));
    ConfigFile mode = ModeWith(u"4", Masked(*pin));
    EXPECT_EQ(ReadMaskedCode(mode, u"Sim Len", u"Sim Code"), *pin);
  }
}

struct LengthCase {
  const char16_t* len;
  const char16_t* expected;
};

TEST(ReadMaskedCode, GivenAWrongStoredLengthWeShouldNeverReadPastTheEntry) {
  // A PIN whose masked form holds no ">": a delimited read can find it.
  std::u16string pin = u"2580";
  ASSERT_EQ(Masked(pin).find(u'>'), std::u16string::npos);
  // Length 2 yields "25" because the key stream does not depend on the text, so a prefix unmasks
  // by itself. Lengths such as 9 are cut at the line end, and those that are not positive read up
  // to the ">".
  const LengthCase cases[] = {
      {u"4", u"2580"},           {u"9", u"2580"}, {u"2147483647", u"2580"},
      {u"99999999999", u"2580"}, {u"0", u"2580"}, {u"-3", u"2580"},
      {u"abc", u"2580"},         {u"", u"2580"},  {u"2", u"25"},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(std::string(c.len, c.len + std::char_traits<char16_t>::length(c.len)));
    EXPECT_EQ(ReadMaskedCode(ModeWith(c.len, Masked(pin)), u"Sim Len", u"Sim Code"), c.expected);
  }
  std::optional<std::u16string> withClose = PinMaskedWith(u'>');
  ASSERT_TRUE(withClose);
  // Twelve characters reach past the line end. The cut drops the closing ">" and must keep the one
  // inside the code.
  EXPECT_EQ(ReadMaskedCode(ModeWith(u"12", Masked(*withClose)), u"Sim Len", u"Sim Code"),
            *withClose);
}

TEST(ReadMaskedCode, GivenAMissingCodeWeShouldReadTheFallback) {
  ConfigFile mode;
  mode.AppendText(u"<Mode>\n<\\Mode>\n");
  EXPECT_EQ(ReadMaskedCode(mode, u"Sim Len", u"Sim Code"), u"");
  // The key name stands in for the code and passes through the mask like a stored one.
  EXPECT_EQ(ReadMaskedCode(mode, u"PasswordLen", u"PasswordValue", ConfigFile::Fallback::Key),
            Masked(u"PasswordValue", CodeMaskKey()));
}

TEST(CodeMaskKeySetting, GivenAKeyInTheGlobalFileWeShouldUseItWhenItHasFourCharacters) {
  test::TestDevice device;
  EXPECT_EQ(CodeMaskKey(), kDefaultCodeMaskKey);
  ASSERT_TRUE(platform::CreateDirectory(GetInstallFolder() + u"\\KivModes"));
  const struct {
    const char16_t* stored;
    const char16_t* used;
  } cases[] = {
      {u"wxyz", u"wxyz"}, {u"abc", kDefaultCodeMaskKey.data()}, {u"", kDefaultCodeMaskKey.data()}};
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::SaveTextFile(
        GlobalConfigPath(),
        u"<Phone>\n\t<CodeMaskKey : " + std::u16string(c.stored) + u">\n<\\Phone>\n"));
    EXPECT_EQ(CodeMaskKey(), c.used);
  }
  // The last case left an empty setting, so the overload without a key uses the built-in one.
  std::u16string text = u"1234";
  ApplyCodeMask(text, 4);
  EXPECT_EQ(text, Masked(u"1234", kDefaultCodeMaskKey));
}

}  // namespace
}  // namespace kiv
