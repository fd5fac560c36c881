#include "KivTools/ui/password_dialog.h"

#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/password.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;

// Given PINs, the test should give its code: 1 for one character, 2 for a
// non-digit or an empty PIN, 3 for a digit making up more than half.
TEST(PasswordStrengthTest, TestsPins) {
  const struct {
    std::u16string_view pin;
    int code;
  } cases[] = {{u"1111", 3}, {u"1123", 0}, {u"12", 0},   {u"1", 1}, {u"12a4", 2},
               {u"", 2},     {u"112", 3},  {u"1122", 0}, {u"11", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(CheckPinStrength(c.pin).code, c.code) << std::string(c.pin.begin(), c.pin.end());
  }
}

// Given passwords, the test should need four characters from three of the
// four classes.
TEST(PasswordStrengthTest, TestsStrongPasswords) {
  const struct {
    std::u16string_view password;
    int code;
  } cases[] = {{u"ab12", 4}, {u"abC1", 0}, {u"aB1!", 0}, {u"aB1", 1},
               {u"abcd", 4}, {u"ab!?", 4}, {u"AB!1", 0}, {u"ab c1", 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(CheckAlphanumericStrength(c.password).code, c.code)
        << std::string(c.password.begin(), c.password.end());
  }
}

// Given the prompt entries, their minutes; given a preset, its entry.
TEST(PasswordPromptTest, ParsesEntriesAndShowsPresets) {
  const struct {
    std::u16string_view entry;
    unsigned minutes;
  } cases[] = {{u"0 min", 0},  {u"1 min", 1},  {u"30 min", 30}, {u"1 h", 60},
               {u"1.5 h", 90}, {u"12 h", 720}, {u"25 h", 1500}};
  for (const auto& c : cases) {
    EXPECT_EQ(PromptMinutes(c.entry), c.minutes);
    EXPECT_EQ(PromptEntry(c.minutes == 90 ? 90 : c.minutes),
              c.minutes == 90 ? u"1 h" : std::u16string(c.entry));
  }
}

class PasswordDialogTest : public ::testing::Test {
 public:
  std::unique_ptr<DialogDriver> Run(unsigned preset) {
    m_request = PasswordRequest{};
    m_request.promptMinutes = preset;
    return std::make_unique<DialogDriver>([this] {
      PasswordDialog dialog;
      dialog.Run(m_request);
      return int64_t{m_request.result};
    });
  }
  // Password, confirmation, kind position, prompt position, then Validate.
  void Enter(DialogDriver& driver, std::u16string_view password, std::u16string_view confirmation,
             int kind = 0) {
    std::vector<Hwnd> fields = driver.Controls(platform::kEditClass);
    driver.Tap(fields.at(0));
    driver.Type(password);
    driver.Tap(fields.at(1));
    driver.Type(confirmation);
    if (kind != 0) {
      Hwnd kinds = driver.Controls(platform::kComboBoxClass).at(0);
      driver.Tap(kinds);
      driver.Key(platform::VK_DOWN);
      driver.Key(platform::VK_RETURN);
    }
    driver.Tap(driver.ControlWithText(u"Validate"));
  }
  std::u16string Message(DialogDriver& driver) {
    return driver.State(driver.Controls(platform::kStaticClass).at(0)).text;
  }

  test::TestDevice m_device;
  PasswordRequest m_request;
};

// Given the preset, the prompt list should show its entry: 90 minutes
// shows "1 h", a preset without an entry leaves "0 min".
TEST_F(PasswordDialogTest, ShowsThePreset) {
  const struct {
    unsigned preset;
    std::u16string_view shown;
  } cases[] = {{90, u"1 h"}, {15, u"15 min"}, {7, u"0 min"}, {1500, u"25 h"}};
  for (const auto& c : cases) {
    auto driver = Run(c.preset);
    EXPECT_EQ(driver->State(driver->Controls(platform::kComboBoxClass).at(1)).text, c.shown);
    driver->Tap(driver->ControlWithText(u"Cancel"));
    EXPECT_EQ(driver->Result(), 0);
  }
}

// Given refused entries, the message line should say why and the dialog
// stay open; an accepted one hands back password, kind and prompt.
TEST_F(PasswordDialogTest, RefusesThenAccepts) {
  auto driver = Run(90);
  Enter(*driver, u"abC1", u"abC2");
  EXPECT_EQ(Message(*driver), u"Passwords don't match");
  EXPECT_FALSE(driver->Finished());
  driver->Close();
  driver = Run(90);
  Enter(*driver, u"1111", u"1111", 1);
  EXPECT_EQ(Message(*driver), u"Password Not Enough Complex");
  driver->Close();
  EXPECT_EQ(driver->Result(), 0);
  driver = Run(90);
  Enter(*driver, u"1123", u"1123", 1);
  EXPECT_EQ(driver->Result(), 1);
  EXPECT_EQ(m_request.password, u"1123");
  EXPECT_EQ(m_request.kind, PasswordKind::SimplePin);
  EXPECT_EQ(m_request.promptMinutes, 60u);
}

// Given an active device password, only that one should be taken.
TEST_F(PasswordDialogTest, TakesOnlyTheActivePassword) {
  ASSERT_TRUE(platform::SetPassword(u"", u"Old1pass"));
  ASSERT_TRUE(platform::SetPasswordActive(true, u"Old1pass"));
  auto driver = Run(0);
  Enter(*driver, u"New1pass", u"New1pass");
  EXPECT_EQ(Message(*driver), u"Wrong Password");
  driver->Close();
  driver = Run(0);
  Enter(*driver, u"Old1pass", u"Old1pass");
  EXPECT_EQ(driver->Result(), 1);
  EXPECT_EQ(m_request.password, u"Old1pass");
}

// Given a password of more than 149 characters is typed, the fields should
// keep 149, and that is what is accepted.
TEST_F(PasswordDialogTest, KeepsAtMost149Characters) {
  const std::u16string typed = u"1" + std::u16string(75, u'a') + std::u16string(80, u'B');
  auto driver = Run(0);
  Enter(*driver, typed, typed);
  ASSERT_TRUE(driver->Finished());
  EXPECT_EQ(driver->Result(), 1);
  EXPECT_EQ(m_request.password, typed.substr(0, kPasswordChars));
}

}  // namespace
}  // namespace kiv
