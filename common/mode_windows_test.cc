#include "common/mode_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "common/messages.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hwnd;
using ::testing::ElementsAre;

constexpr uint32_t kStop = platform::WM_USER + 99;

struct WindowSpec {
  std::u16string title;
  int parent = -1;  // index of an earlier window, -1 for a top-level one
};

// Windows owned by another thread, which runs a message loop: sends to them
// cross a thread and are journaled.
class WindowOwner {
 public:
  explicit WindowOwner(std::vector<WindowSpec> specs) {
    std::promise<std::vector<Hwnd>> made;
    std::future<std::vector<Hwnd>> windows = made.get_future();
    m_thread = std::thread([&made, specs] {
      std::vector<Hwnd> hwnds;
      auto proc = [](Hwnd, uint32_t message, platform::WParam, platform::LParam) {
        if (message == kStop) {
          platform::PostQuitMessage(0);
        }
        return platform::LResult{0};
      };
      for (const WindowSpec& spec : specs) {
        Hwnd parent = spec.parent < 0 ? Hwnd::None : hwnds[static_cast<size_t>(spec.parent)];
        hwnds.push_back(platform::CreateWindow(
            platform::WindowParams{u"Test", spec.title, 0, parent, {}, proc}));
      }
      made.set_value(hwnds);
      platform::Msg msg;
      while (platform::GetMessage(msg)) {
        platform::DispatchMessage(msg);
      }
    });
    m_windows = windows.get();
  }
  ~WindowOwner() {
    platform::PostMessage(m_windows.front(), kStop, 0, 0);
    m_thread.join();
  }
  Hwnd operator[](size_t index) const { return m_windows[index]; }

 private:
  std::thread m_thread;
  std::vector<Hwnd> m_windows;
};

class ModeWindowsTest : public ::testing::Test {
 protected:
  test::TestDevice m_device;
};

// Given top-level windows and children, we should find a top-level window by
// its whole title in any letter case, the topmost of two equal ones first,
// and never a child or a title that only begins with the wanted one.
TEST_F(ModeWindowsTest, FindsTopLevelWindowsByWholeTitleIgnoringCase) {
  WindowOwner owner({{u"KivWnd"}, {u"KivWndX"}, {u"Host"}, {u"KivMenu", 2}, {u"KIVWND"}});
  struct Case {
    std::u16string wanted;
    Hwnd expected;
  } cases[] = {
      {u"KivWnd", owner[4]},    {u"kivwnd", owner[4]},  {u"KIVWNDX", owner[1]},
      {u"KivMenu", Hwnd::None}, {u"KivWn", Hwnd::None}, {u"", Hwnd::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindWindowByTitle(c.wanted), c.expected)
        << std::string(c.wanted.begin(), c.wanted.end());
  }
}

// Given outside windows among others, a mode change should be sent, in the
// order of a depth-first walk, to every window whose title holds
// "varireza" within its first 49 characters, and then to "vararuz".
TEST_F(ModeWindowsTest, ModeChangeReachesTheOutsideWindowsOnly) {
  std::u16string reachable = std::u16string(41, u'x') + u"VaRiReZa";
  std::u16string tooFar = std::u16string(42, u'x') + u"varireza";
  WindowOwner owner({
      {u"VARARUZ"},
      {u"Host"},
      {u"inner varireza", 1},
      {u"vararuz", 1},
      {u"My VarIreza Today"},
      {reachable},
      {tooFar},
      {u"vararuz tray"},
      {u"KivWnd"},
  });
  int64_t since = m_device.LastJournalSeq();
  NotifyModeChanged();
  std::string reached(reachable.begin(), reachable.end());
  EXPECT_THAT(
      m_device.JournalLines(since),
      ElementsAre("SendMessage \"" + reached + "\" 0x628 0 0",
                  "SendMessage \"My VarIreza Today\" 0x628 0 0",
                  "SendMessage \"inner varireza\" 0x628 0 0", "SendMessage \"VARARUZ\" 0x628 0 0"));
}

// Given no outside component, a mode change should send nothing.
TEST_F(ModeWindowsTest, ModeChangeWithoutOutsideWindowsSendsNothing) {
  WindowOwner owner({{u"KivWnd"}, {u"KivGraph"}});
  int64_t since = m_device.LastJournalSeq();
  NotifyModeChanged();
  EXPECT_TRUE(m_device.JournalLines(since).empty());
}

}  // namespace
}  // namespace kiv
