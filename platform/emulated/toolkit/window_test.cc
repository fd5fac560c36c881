#include "platform/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/storage/device_db.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Hwnd MakeWindow(std::u16string title, Hwnd parent = Hwnd::None, WindowProc proc = {}) {
  return CreateWindow(WindowParams{u"TestClass", std::move(title), 0, parent, {}, std::move(proc)});
}

// Every window below start, as a depth-first walk over first child and next
// sibling meets them.
std::vector<std::u16string> WalkTitles(Hwnd start) {
  std::vector<std::u16string> titles;
  for (Hwnd hwnd = GetFirstChild(start); hwnd != Hwnd::None; hwnd = GetNextSibling(hwnd)) {
    titles.push_back(GetWindowText(hwnd, 100));
    std::vector<std::u16string> below = WalkTitles(hwnd);
    titles.insert(titles.end(), below.begin(), below.end());
  }
  return titles;
}

class WindowTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

// Given top-level windows made one after the other and children made in
// order, we should list the newest top-level window first, children in the
// order they were made, and walk the tree depth-first.
TEST_F(WindowTest, WalksTheTreeDepthFirstTopmostFirst) {
  Hwnd first = MakeWindow(u"First");
  Hwnd a = MakeWindow(u"A", first);
  MakeWindow(u"A1", a);
  MakeWindow(u"B", first);
  Hwnd second = MakeWindow(u"Second");

  EXPECT_THAT(EnumTopLevelWindows(), ElementsAre(second, first));
  EXPECT_THAT(WalkTitles(GetDesktopWindow()), ElementsAre(u"Second", u"First", u"A", u"A1", u"B"));
  EXPECT_EQ(GetParent(a), first);
  EXPECT_EQ(GetParent(first), Hwnd::None);

  ASSERT_TRUE(BringWindowToTop(first));
  EXPECT_THAT(EnumTopLevelWindows(), ElementsAre(first, second));
}

// Given a title, we should give back at most the characters asked for, and
// nothing for a window that is gone or a title set on it.
TEST_F(WindowTest, ReadsTitlesUpToTheAskedLength) {
  Hwnd hwnd = MakeWindow(u"KivWnd");
  struct Case {
    size_t maxChars;
    std::u16string expected;
  } cases[] = {{0, u""}, {3, u"Kiv"}, {6, u"KivWnd"}, {259, u"KivWnd"}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetWindowText(hwnd, c.maxChars), c.expected) << c.maxChars;
  }
  ASSERT_TRUE(SetWindowText(hwnd, u"Caf\u00E9 \u20AC"));
  EXPECT_EQ(GetWindowText(hwnd, 50), u"Caf\u00E9 \u20AC");
  EXPECT_EQ(GetClassName(hwnd), u"TestClass");

  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(GetWindowText(hwnd, 50), u"");
  EXPECT_FALSE(SetWindowText(hwnd, u"again"));
}

// Given windows of several classes and titles, we should find a top-level
// window only by its exact class and/or title, never a child.
TEST_F(WindowTest, FindsTopLevelWindowsByExactClassAndTitle) {
  Hwnd kiv = CreateWindow(WindowParams{u"Dialog", u"KivWnd", 0, Hwnd::None, {}, {}});
  Hwnd other = CreateWindow(WindowParams{u"Other", u"KivMenu", 0, Hwnd::None, {}, {}});
  MakeWindow(u"Child", kiv);

  EXPECT_EQ(FindWindow(u"", u"KivWnd"), kiv);
  EXPECT_EQ(FindWindow(u"Other", u""), other);
  EXPECT_EQ(FindWindow(u"Dialog", u"KivWnd"), kiv);
  EXPECT_EQ(FindWindow(u"", u"kivwnd"), Hwnd::None);
  EXPECT_EQ(FindWindow(u"Other", u"KivWnd"), Hwnd::None);
  EXPECT_EQ(FindWindow(u"", u"Child"), Hwnd::None);
}

// Given a parent with children, destroying it should deliver WM_DESTROY to
// the parent and then to each child, and leave none of them.
TEST_F(WindowTest, DestroyingAWindowDestroysItsChildren) {
  std::vector<std::u16string> destroyed;
  auto record = [&destroyed](Hwnd hwnd, uint32_t message, WParam, LParam) -> LResult {
    if (message == WM_DESTROY) {
      destroyed.push_back(GetWindowText(hwnd, 50));
    }
    return 0;
  };
  Hwnd parent = MakeWindow(u"Parent", Hwnd::None, record);
  Hwnd child = MakeWindow(u"Child", parent, record);
  Hwnd grandchild = MakeWindow(u"Grandchild", child, record);
  Hwnd keep = MakeWindow(u"Keep", Hwnd::None, record);

  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_THAT(destroyed, ElementsAre(u"Parent", u"Child", u"Grandchild"));
  for (Hwnd gone : {parent, child, grandchild}) {
    EXPECT_FALSE(IsWindow(gone));
  }
  EXPECT_TRUE(IsWindow(keep));
  EXPECT_FALSE(DestroyWindow(parent));
}

// Given a window of another thread, we should refuse to destroy it, and a
// parent that is not a window should make creation fail.
TEST_F(WindowTest, OnlyTheOwnerThreadDestroys) {
  Hwnd mine = MakeWindow(u"Mine");
  bool destroyed = true;
  std::thread([&] { destroyed = DestroyWindow(mine); }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(IsWindow(mine));
  EXPECT_EQ(MakeWindow(u"Orphan", static_cast<Hwnd>(999'999)), Hwnd::None);
}

// Given a window shown inside a hidden parent, we should report it hidden,
// and ShowWindow should tell the visibility before the call.
TEST_F(WindowTest, VisibilityFollowsTheParents) {
  Hwnd parent = MakeWindow(u"Parent");
  Hwnd child = MakeWindow(u"Child", parent);
  EXPECT_FALSE(ShowWindow(child, true));
  EXPECT_TRUE(ShowWindow(child, true));
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(parent, true);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(IsWindowVisible(GetDesktopWindow()));
}

// Given a window made by a thread that has ended, we should no longer see it.
TEST_F(WindowTest, WindowsOfAnEndedThreadAreGone) {
  Hwnd made = Hwnd::None;
  std::thread([&] { made = MakeWindow(u"Short-lived"); }).join();
  ASSERT_NE(made, Hwnd::None);
  EXPECT_FALSE(IsWindow(made));
  EXPECT_THAT(EnumTopLevelWindows(), IsEmpty());
}

int EndedPid() {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::_exit(0);
  }
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Given rows left in the table by other processes, we should drop those
// whose owner has ended or whose pid now belongs to another program, and
// keep those of a process that still runs.
TEST_F(WindowTest, RowsOfEndedOwnersAreDroppedOnSight) {
  MakeWindow(u"Mine");
  int parent = static_cast<int>(::getppid());
  struct Case {
    const char* title;
    int pid;
    int64_t startTime;
    bool kept;
  } cases[] = {
      {"running", parent, emulated::HostProcessStartTime(parent), true},
      {"ended", EndedPid(), 1, false},
      {"pid reused", parent, emulated::HostProcessStartTime(parent) + 1, false},
  };
  {
    std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
    ASSERT_TRUE(db);
    for (const Case& c : cases) {
      ASSERT_TRUE(db->Prepare("INSERT INTO window(pid, start_time, thread, parent, class, title, "
                              "style, rect_left, rect_top, rect_right, rect_bottom, visible, z) "
                              "VALUES (?, ?, 1, 1, 'C', ?, 0, 0, 0, 0, 0, 0, 0)")
                      .Bind(1, c.pid)
                      .Bind(2, c.startTime)
                      .Bind(3, c.title)
                      .Run());
    }
  }
  std::vector<std::u16string> titles;
  for (Hwnd hwnd : EnumTopLevelWindows()) {
    titles.push_back(GetWindowText(hwnd, 50));
  }
  EXPECT_THAT(titles, ::testing::UnorderedElementsAre(u"Mine", u"running"));
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  emulated::Statement count = db->Prepare("SELECT count(*) FROM window");
  ASSERT_TRUE(count.Next());
  EXPECT_EQ(count.Int(0), 3);  // the desktop, Mine, running
}

}  // namespace
}  // namespace platform
