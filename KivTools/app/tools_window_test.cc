#include "KivTools/ui/tools_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "KivTools/ui/window_test_util.h"
#include "platform/controls.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::DialogDriver;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

constexpr std::u16string_view kButtons[] = {u"Manage", u"Configure", u"Control", u"Quit"};

bool AnyStartsWith(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

class ToolsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_device.Kivdevice({"clock", "set", "2026-12-14 08:00:00"}).exitCode, 0);
    test::KeepModes({1, 2, 3});
  }
  std::unique_ptr<DialogDriver> Open() {
    return std::make_unique<DialogDriver>([] {
      RunTools();
      return int64_t{0};
    });
  }
  static std::vector<bool> Enabled(Hwnd tools) {
    std::vector<bool> enabled;
    for (std::u16string_view text : kButtons) {
      Hwnd button = Hwnd::None;
      for (Hwnd child = platform::GetFirstChild(tools); child != Hwnd::None;
           child = platform::GetNextSibling(child)) {
        if (platform::GetWindowText(child, 50) == text) {
          button = child;
        }
      }
      enabled.push_back(platform::IsWindowEnabled(button));
    }
    return enabled;
  }

  test::TestDevice m_device;
};

// Given the tools window, its texts and places should be those of the home
// screen, covering the whole screen.
TEST_F(ToolsWindowTest, ShowsTheHomeScreen) {
  auto driver = Open();
  EXPECT_EQ(platform::GetWindowText(driver->Window(), 50), u"KivTools");
  platform::Rect window = platform::GetScreenRect(driver->Window());
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(window.bottom, 320);
  std::vector<std::u16string> texts;
  for (Hwnd control : driver->Controls()) {
    texts.push_back(platform::GetWindowText(control, 50));
  }
  EXPECT_THAT(texts, ElementsAreArray({u"Kivanta", u"Version 6.2 Beta 2", u"Manage", u"Configure",
                                       u"Control", u"Quit", u""}));
  platform::Rect control = platform::GetWindowRect(driver->ControlWithText(u"Control"));
  EXPECT_EQ(control.left, 50);
  EXPECT_EQ(control.top, 110);
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
}

// Given "Control", "Manage" or "Configure", its window should open over the
// tools window, owned by it, with the four buttons disabled; after it closes
// all four are enabled again.
TEST_F(ToolsWindowTest, ASubWindowDisablesTheButtonsWhileItRuns) {
  auto driver = Open();
  Hwnd tools = driver->Window();
  EXPECT_THAT(Enabled(tools), ElementsAreArray({true, true, true, true}));
  driver->Tap(driver->ControlWithText(u"Control"));
  Hwnd options = driver->Window();
  ASSERT_NE(options, tools);
  EXPECT_NE(driver->ControlWithText(u"Handle Phone Events"), Hwnd::None);
  EXPECT_EQ(platform::GetWindowOwner(options), tools);
  EXPECT_THAT(Enabled(tools), ElementsAreArray({false, false, false, false}));
  driver->Tap(driver->ControlWithText(u"Close"));
  EXPECT_EQ(driver->Window(), tools);
  EXPECT_THAT(Enabled(tools), ElementsAreArray({true, true, true, true}));
  for (std::u16string_view button : {u"Manage", u"Configure"}) {
    driver->Tap(driver->ControlWithText(button));
    Hwnd opened = driver->Window();
    ASSERT_NE(opened, tools) << "the window of " << std::string(button.begin(), button.end());
    EXPECT_EQ(platform::GetWindowOwner(opened), tools);
    EXPECT_THAT(Enabled(tools), ElementsAreArray({false, false, false, false}));
    driver->Close();
    EXPECT_EQ(driver->Window(), tools);
    EXPECT_THAT(Enabled(tools), ElementsAreArray({true, true, true, true}));
  }
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
}

// Given a second "Tools" while the switch options are open over the tools
// window, both should come to the front with the options on top and
// active, and no second tools window should open.
TEST_F(ToolsWindowTest, ASecondStartBringsTheWindowAndItsSubWindowToTheFront) {
  auto driver = Open();
  Hwnd tools = driver->Window();
  driver->Tap(driver->ControlWithText(u"Control"));
  Hwnd options = driver->Window();
  platform::WindowParams other;
  other.className = u"Dialog";
  other.title = u"Other";
  other.style = platform::WS_VISIBLE;
  Hwnd cover = platform::CreateWindow(std::move(other));
  platform::SetForegroundWindow(cover);
  m_device.NewJournalLines();
  RunToolsWindow();
  std::vector<Hwnd> top = platform::EnumTopLevelWindows();
  ASSERT_GE(top.size(), 2u);
  EXPECT_EQ(top[0], options);
  EXPECT_EQ(top[1], tools);
  EXPECT_EQ(platform::GetForegroundWindow(), options);
  EXPECT_THAT(m_device.NewJournalLines(), Contains("SHFullScreen \"KivTools\" 0x2A"));
  platform::DestroyWindow(cover);
  driver->Tap(driver->ControlWithText(u"Close"));
  driver->Tap(driver->ControlWithText(u"Quit"));
  driver->Result();
}

// Given the tools window closed, "Tools" should apply the current mode
// again and ask for the next wake-up, but not during a lock.
TEST_F(ToolsWindowTest, ClosingReappliesTheCurrentModeOutsideALock) {
  for (std::u16string hold : {u"1", u"10"}) {
    SCOPED_TRACE(std::string(hold.begin(), hold.end()));
    test::SetGlobal(keys::kSwitchOption, hold);
    auto driver = Open();
    m_device.NewJournalLines();
    driver->Tap(driver->ControlWithText(u"Quit"));
    driver->Result();
    std::vector<std::string> journal = m_device.NewJournalLines();
    EXPECT_EQ(AnyStartsWith(journal, "RegSetValue"), hold == u"1");
    EXPECT_EQ(AnyStartsWith(journal, "CeRunAppAtTime"), hold == u"1");
  }
}

}  // namespace
}  // namespace kiv
