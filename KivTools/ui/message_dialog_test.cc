#include "KivTools/ui/message_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/data_paths.h"
#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/file.h"
#include "platform/shell_ui.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using platform::Rect;
using test::DialogDriver;
using ::testing::Contains;
using ::testing::ElementsAre;

class MessageDialogTest : public ::testing::Test {
 protected:
  // Shows the box on a thread of its own; the driver returns its result.
  std::unique_ptr<DialogDriver> Show(std::u16string message, std::u16string first,
                                     std::u16string second) {
    return std::make_unique<DialogDriver>([=, this] {
      m_box.Show(message, first, second);
      return static_cast<int64_t>(m_box.result());
    });
  }

  void WriteLanguage(std::u16string_view text) {
    std::filesystem::create_directories(m_device.HostPath(LanguageFilePath()).parent_path());
    std::string bytes = platform::WideToMultiByte(text);
    ASSERT_TRUE(platform::WriteFileBytes(
        LanguageFilePath(),
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  }

  test::TestDevice m_device;
  MessageDialog m_box;
};

bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Given one or two captions, the box should show that many buttons at their
// places and give 1 or 2 for the button pressed.
TEST_F(MessageDialogTest, GivesTheNumberOfThePressedButton) {
  const struct {
    const char* given;
    std::u16string second;
    size_t press;
    std::vector<Rect> buttons;
    int64_t result;
  } cases[] = {
      {"one button", u"", 0, {Rect{90, 200, 150, 220}}, 1},
      {"two buttons, the first", u"No", 0, {Rect{55, 200, 115, 220}, Rect{125, 200, 185, 220}}, 1},
      {"two buttons, the second", u"No", 1, {Rect{55, 200, 115, 220}, Rect{125, 200, 185, 220}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    auto driver = Show(u"Backup All Your Modes ?", u"Yes", c.second);
    std::vector<Hwnd> buttons = driver->Controls(platform::kButtonClass);
    ASSERT_EQ(buttons.size(), c.buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_TRUE(platform::GetScreenRect(buttons[i]) == c.buttons[i]);
    }
    Hwnd text = driver->Controls(platform::kStaticClass).at(0);
    EXPECT_EQ(platform::GetWindowText(text, 300), u"Backup All Your Modes ?");
    EXPECT_EQ(driver->State(text).style, 0x50010001u);
    driver->Tap(buttons[c.press]);
    EXPECT_EQ(driver->Result(), c.result);
  }
}

// Given the box is closed without a button, the result should stay 0.
TEST_F(MessageDialogTest, ClosingWithoutAButtonGivesZero) {
  auto driver = Show(u"You changed a setting. Would you like to save ?", u"Save", u"Close");
  driver->Close();
  EXPECT_EQ(driver->Result(), 0);
}

// Given the box opens, it should cover the whole screen with the task bar,
// the input-panel button and (on activation) the start icon hidden, and be
// white on panel blue; its brush should be gone once it has closed.
TEST_F(MessageDialogTest, CoversTheScreenInPanelColours) {
  size_t objects = platform::LiveGdiObjects();
  platform::SipShowIM(platform::SIPF_ON);
  auto driver = Show(u"Restore All Your Modes ?", u"Yes", u"No");
  Hwnd window = driver->Window();
  EXPECT_EQ(platform::GetWindowText(window, 50), u"KivTools");
  EXPECT_TRUE(platform::GetScreenRect(window) == (Rect{0, 0, 240, 320}));
  EXPECT_FALSE(platform::IsSipRaised());
  EXPECT_EQ(test::TestDevice::State("state.shell.taskbar"), "hidden");
  EXPECT_EQ(test::TestDevice::State("state.shell.starticon"), "hidden");
  std::vector<std::string> journal = m_device.NewJournalLines();
  EXPECT_THAT(journal, Contains("SHInitDialog \"KivTools\" 0x10"));
  EXPECT_THAT(journal, Contains("SHFullScreen \"KivTools\" 0xA"));
  EXPECT_THAT(journal, Contains("SHFullScreen \"KivTools\" 0x2A"));
  Hwnd button = driver->ControlWithText(u"Yes");
  EXPECT_EQ(driver->State(button).background, kPanelBlue);
  EXPECT_EQ(driver->State(button).textColour, kPanelText);
  driver->Tap(button);
  EXPECT_EQ(driver->Result(), 1);
  EXPECT_EQ(platform::LiveGdiObjects(), objects);
}

// Given a 192 dpi screen, every rectangle should double.
TEST_F(MessageDialogTest, DoublesItsLayoutOnADenseScreen) {
  test::TestDevice::SetState("screen_width", "480");
  test::TestDevice::SetState("screen_height", "640");
  test::TestDevice::SetState("screen_dpi", "192");
  ProcessDpiScale() = DpiScale{};
  auto driver = Show(u"Are you sure to want to delete this mode ?", u"Yes", u"No");
  EXPECT_TRUE(platform::GetScreenRect(driver->ControlWithText(u"Yes")) ==
              (Rect{110, 400, 230, 440}));
  EXPECT_TRUE(platform::GetScreenRect(driver->Window()) == (Rect{0, 0, 480, 640}));
  driver->Close();
  ProcessDpiScale() = DpiScale{};
}

// Given the shell refuses the full-screen set-up, the box should end at once
// with 0 and never show.
TEST_F(MessageDialogTest, EndsWithZeroWhenTheShellRefuses) {
  test::TestDevice::SetState("device.shell.initdialog", "fail");
  m_box.Show(u"OK ?", u"OK", u"");
  EXPECT_EQ(m_box.result(), 0);
  EXPECT_EQ(platform::FindWindow(u"", u"KivTools"), Hwnd::None);
}

// Given a language file, the texts should be translated, and a translation
// longer than its field cut to 249 or 49 characters.
TEST_F(MessageDialogTest, TranslatesAndCutsItsTexts) {
  std::u16string longMessage(300, u'm');
  std::u16string longCaption(80, u'c');
  WriteLanguage(u"<Yes : " + longCaption + u">\r\n<No : Nein>\r\n<Delete ? : " + longMessage +
                u">\r\n");
  auto driver = Show(u"Delete ?", u"Yes", u"No");
  EXPECT_EQ(m_box.messageText(), std::u16string(249, u'm'));
  EXPECT_EQ(m_box.firstCaption(), std::u16string(49, u'c'));
  EXPECT_EQ(m_box.secondCaption(), u"Nein");
  EXPECT_NE(driver->ControlWithText(u"Nein"), Hwnd::None);
  driver->Close();
}

// Given the density, the layout scale should switch at 192, and the first
// measurement should stand for the rest of the process.
TEST_F(MessageDialogTest, MeasuresTheScaleOnce) {
  EXPECT_EQ(LayoutScale(DpiScale{191, 191}), 1);
  EXPECT_EQ(LayoutScale(DpiScale{192, 192}), 2);
  ProcessDpiScale() = DpiScale{};
  MeasureDpiScale();
  EXPECT_EQ(ProcessDpiScale().horizontal, 96);
  test::TestDevice::SetState("screen_dpi", "192");
  MeasureDpiScale();
  EXPECT_EQ(LayoutScale(), 1);
  ProcessDpiScale() = DpiScale{};
}

}  // namespace
}  // namespace kiv
