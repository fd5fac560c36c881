#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kDouble = WM_USER + 1;    // returns lParam * 2
constexpr uint32_t kAskBack = WM_USER + 2;   // sends kDouble to the window in wParam
constexpr uint32_t kHold = WM_USER + 3;      // waits until released
constexpr uint32_t kWhoAmI = WM_USER + 4;    // returns the handling thread
constexpr uint32_t kSendMany = WM_USER + 5;  // sends kDouble lParam times to wParam, then kDone
constexpr uint32_t kDone = WM_USER + 6;      // lParam: the sum of kSendMany

LResult Answer(Hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kDouble:
      return lParam * 2;
    case kAskBack:
      return SendMessage(static_cast<Hwnd>(wParam), kDouble, 0, lParam) + 100;
    case kWhoAmI:
      return emulated::CurrentHostThread();
    case kSendMany: {
      LResult sum = 0;
      for (LParam i = 1; i <= lParam; ++i) {
        sum += SendMessage(static_cast<Hwnd>(wParam), kDouble, 0, i);
      }
      return SendMessage(static_cast<Hwnd>(wParam), kDone, 0, sum);
    }
  }
  return 0;
}

// A thread that owns one window and runs a message loop until WM_CLOSE.
class WindowThread {
 public:
  explicit WindowThread(std::u16string title, WindowProc proc = Answer) {
    std::promise<Hwnd> made;
    std::future<Hwnd> hwnd = made.get_future();
    m_thread = std::thread([this, &made, title, proc]() mutable {
      m_owner = emulated::CurrentHostThread();
      Hwnd window = CreateWindow(WindowParams{
          u"Test", title, 0, Hwnd::None, {}, [proc](Hwnd h, uint32_t m, WParam w, LParam l) {
            if (m == WM_CLOSE) {
              DestroyWindow(h);
              PostQuitMessage(0);
              return LResult{0};
            }
            return proc(h, m, w, l);
          }});
      made.set_value(window);
      Msg msg;
      while (GetMessage(msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
    });
    m_hwnd = hwnd.get();
  }
  ~WindowThread() {
    PostMessage(m_hwnd, WM_CLOSE, 0, 0);
    m_thread.join();
  }
  Hwnd hwnd() const { return m_hwnd; }
  int64_t owner() const { return m_owner; }

 private:
  std::thread m_thread;
  Hwnd m_hwnd = Hwnd::None;
  std::atomic<int64_t> m_owner = 0;
};

Hwnd MakeWindow(std::u16string title, WindowProc proc = Answer) {
  return CreateWindow(WindowParams{u"Test", std::move(title), 0, Hwnd::None, {}, std::move(proc)});
}

class MessageTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

// Given a window of another thread, a send should run its procedure on that
// thread, give back its result and be journaled; a send to a window of the
// calling thread is a plain call and is not journaled.
TEST_F(MessageTest, SendsToAnotherThreadWaitForTheResult) {
  WindowThread peer(u"Peer");
  int64_t since = m_device.LastJournalSeq();
  EXPECT_EQ(SendMessage(peer.hwnd(), kDouble, 7, 21), 42);
  EXPECT_EQ(SendMessage(peer.hwnd(), kWhoAmI, 0, 0), peer.owner());
  EXPECT_THAT(m_device.JournalLines(since),
              ElementsAre("SendMessage \"Peer\" 0x401 7 21", "SendMessage \"Peer\" 0x404 0 0"));

  Hwnd mine = MakeWindow(u"Mine");
  since = m_device.LastJournalSeq();
  EXPECT_EQ(SendMessage(mine, kWhoAmI, 0, 0), emulated::CurrentHostThread());
  EXPECT_EQ(SendMessage(mine, kDouble, 0, -5), -10);
  EXPECT_THAT(m_device.JournalLines(since), ::testing::IsEmpty());
}

// Given a receiver that sends back to the waiting sender, the sender should
// handle that send while it waits, and both results should come back.
TEST_F(MessageTest, ServesNestedSendsWhileWaiting) {
  WindowThread peer(u"Peer");
  Hwnd mine = MakeWindow(u"Mine");
  EXPECT_EQ(SendMessage(peer.hwnd(), kAskBack, static_cast<WParam>(mine), 5), 110);
}

// Given two threads that send to each other at the same time, neither
// should wait for ever.
TEST_F(MessageTest, SendsInBothDirectionsDoNotDeadlock) {
  WindowThread peer(u"Peer");
  LResult peerSum = -1;
  Hwnd mine = MakeWindow(u"Mine", [&](Hwnd, uint32_t message, WParam, LParam lParam) {
    if (message == kDone) {
      peerSum = lParam;
      PostQuitMessage(0);
    }
    return message == kDouble ? lParam * 2 : 0;
  });
  constexpr LParam kCount = 300;
  ASSERT_TRUE(PostMessage(peer.hwnd(), kSendMany, static_cast<WParam>(mine), kCount));
  LResult sum = 0;
  for (LParam i = 1; i <= kCount; ++i) {
    sum += SendMessage(peer.hwnd(), kDouble, 0, i);
  }
  Msg msg;
  while (GetMessage(msg)) {
    DispatchMessage(msg);
  }
  EXPECT_EQ(sum, kCount * (kCount + 1));
  EXPECT_EQ(peerSum, kCount * (kCount + 1));
}

// Given windows that are gone in different ways, a send should return 0.
TEST_F(MessageTest, SendsToWindowsThatAreGoneReturnZero) {
  Hwnd destroyed = MakeWindow(u"Destroyed");
  DestroyWindow(destroyed);
  EXPECT_EQ(SendMessage(destroyed, kDouble, 0, 1), 0);
  EXPECT_EQ(SendMessage(static_cast<Hwnd>(424242), kDouble, 0, 1), 0);

  Hwnd ended = Hwnd::None;
  std::thread([&] { ended = MakeWindow(u"Ended"); }).join();
  EXPECT_EQ(SendMessage(ended, kDouble, 0, 1), 0);

  // The owner ends without ever looking at its queue: the waiting send is
  // given up with 0.
  std::promise<Hwnd> made;
  std::promise<void> sent;
  std::thread owner([&] {
    made.set_value(MakeWindow(u"Never pumps"));
    sent.get_future().wait();
  });
  Hwnd waiting = made.get_future().get();
  int64_t since = m_device.LastJournalSeq();
  std::future<LResult> result =
      std::async(std::launch::async, [&] { return SendMessage(waiting, kDouble, 0, 1); });
  // Let the owner end once the send has been handed over (it is journaled first).
  while (m_device.JournalLines(since).empty()) {
    std::this_thread::yield();
  }
  sent.set_value();
  owner.join();
  EXPECT_EQ(result.get(), 0);
}

// Given posted messages and a quit request, the loop should deliver the
// posts in order, to the right window, and only then stop with the code.
TEST_F(MessageTest, DeliversPostsInOrderThenQuits) {
  std::vector<LParam> seen;
  Hwnd mine = MakeWindow(u"Mine", [&seen](Hwnd, uint32_t message, WParam, LParam lParam) {
    if (message == kDouble) {
      seen.push_back(lParam);
    }
    return LResult{0};
  });
  ASSERT_TRUE(PostMessage(mine, kDouble, 0, 1));
  ASSERT_TRUE(PostThreadMessage(kDouble, 0, 2));
  std::thread([&] { PostMessage(mine, kDouble, 0, 3); }).join();
  PostQuitMessage(7);
  EXPECT_FALSE(PostMessage(static_cast<Hwnd>(424242), kDouble, 0, 4));

  std::vector<Hwnd> targets;
  Msg msg;
  while (GetMessage(msg)) {
    targets.push_back(msg.hwnd);
    DispatchMessage(msg);
  }
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_THAT(targets, ElementsAre(mine, Hwnd::None, mine));
  EXPECT_THAT(seen, ElementsAre(1, 3));
}

// Given messages posted to a window that is then destroyed, they should go
// with it (a dialog ended while it starts leaves its wake-up behind), and
// the thread's own messages should stay.
TEST_F(MessageTest, MessagesPostedToADestroyedWindowGoWithIt) {
  Hwnd mine = MakeWindow(u"Mine");
  ASSERT_TRUE(PostMessage(mine, kDouble, 0, 1));
  ASSERT_TRUE(PostThreadMessage(kDone, 0, 2));
  ASSERT_TRUE(DestroyWindow(mine));
  PostQuitMessage(0);
  std::vector<uint32_t> taken;
  Msg msg;
  while (GetMessage(msg)) {
    taken.push_back(msg.message);
  }
  EXPECT_THAT(taken, ElementsAre(kDone));
}

// Given a window timer and a thread timer, the loop should bring WM_TIMER
// to the window procedure and to the caller (hwnd None) with their ids, and
// a killed timer should not fire again.
TEST_F(MessageTest, TimersTick) {
  std::vector<WParam> windowTicks;
  Hwnd mine = MakeWindow(u"Mine", [&](Hwnd, uint32_t message, WParam wParam, LParam) {
    if (message == WM_TIMER) {
      windowTicks.push_back(wParam);
      if (windowTicks.size() == 2) {
        PostQuitMessage(0);
      }
    }
    return LResult{0};
  });
  uint32_t threadTimer = SetTimer(Hwnd::None, 0, 1);
  ASSERT_NE(threadTimer, 0u);
  ASSERT_EQ(SetTimer(mine, 55, 5), 55u);
  int threadTicks = 0;
  Msg msg;
  while (GetMessage(msg)) {
    if (msg.hwnd == Hwnd::None && msg.message == WM_TIMER) {
      EXPECT_EQ(msg.wParam, threadTimer);
      ++threadTicks;
    }
    DispatchMessage(msg);
  }
  EXPECT_THAT(windowTicks, ElementsAre(55u, 55u));
  EXPECT_GE(threadTicks, 1);

  EXPECT_TRUE(KillTimer(Hwnd::None, threadTimer));
  EXPECT_FALSE(KillTimer(Hwnd::None, threadTimer));
  EXPECT_TRUE(KillTimer(mine, 55));
  uint32_t last = SetTimer(Hwnd::None, 0, 2);
  ASSERT_NE(last, threadTimer);
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, last);
  KillTimer(Hwnd::None, last);
  PostQuitMessage(0);
  EXPECT_FALSE(GetMessage(msg));
}

// Given a thread timer with a procedure and no window (asked for id 12), the
// loop should hand each tick to the procedure through DispatchMessage, and a
// posted WM_TIMER that names no such timer should reach no procedure.
TEST_F(MessageTest, ThreadTimerWithProcedureTicksWithoutAWindow) {
  std::vector<uint32_t> ticks;
  uint32_t id = SetTimer(Hwnd::None, 12, 1, [&](Hwnd hwnd, uint32_t timer) {
    EXPECT_EQ(hwnd, Hwnd::None);
    ticks.push_back(timer);
  });
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(PostThreadMessage(WM_TIMER, id + 1, 0));
  Msg msg;
  while (ticks.size() < 2 && GetMessage(msg)) {
    DispatchMessage(msg);
  }
  EXPECT_THAT(ticks, ElementsAre(id, id));

  ASSERT_TRUE(KillTimer(Hwnd::None, id));
  ASSERT_TRUE(PostThreadMessage(WM_TIMER, id, 0));
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(DispatchMessage(msg), 0);
  EXPECT_EQ(ticks.size(), 2u) << "a killed timer's procedure is gone";
  PostQuitMessage(0);
  EXPECT_FALSE(GetMessage(msg));
}

// Given a thread in its message loop with nothing to do, the process should
// count as idle, and as busy while that thread handles a send.
TEST_F(MessageTest, IdleWhileTheLoopWaits) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> holding = false;
  WindowThread peer(u"Peer", [&](Hwnd, uint32_t message, WParam, LParam) {
    if (message == kHold) {
      holding = true;
      released.wait();
    }
    return LResult{0};
  });
  auto state = [] { return emulated::GetProcessState(emulated::CurrentHostPid()); };
  while (state() != emulated::ProcessState::Idle) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(emulated::IsDeviceIdle());
  std::future<LResult> sent =
      std::async(std::launch::async, [&] { return SendMessage(peer.hwnd(), kHold, 0, 0); });
  while (!holding) {
    std::this_thread::yield();
  }
  EXPECT_EQ(state(), emulated::ProcessState::Busy);
  EXPECT_FALSE(emulated::IsDeviceIdle());
  release.set_value();
  sent.get();
  while (state() != emulated::ProcessState::Idle) {
    std::this_thread::yield();
  }
}

// Given a thread in its message loop with nothing to do, a post from
// another process should make this process busy before the poster hears
// that it was queued: the poster may settle at once.
TEST_F(MessageTest, BusyBeforeAPostIsAccepted) {
  WindowThread peer(u"Peer");
  auto state = [] { return emulated::GetProcessState(emulated::CurrentHostPid()); };
  while (state() != emulated::ProcessState::Idle) {
    std::this_thread::yield();
  }
  std::shared_ptr<emulated::ThreadQueue> queue = emulated::FindQueue(peer.owner());
  ASSERT_NE(queue, nullptr);
  std::optional<emulated::ProcessState> whenAccepted;
  ASSERT_TRUE(queue->PushPosted(Msg{peer.hwnd(), kDouble, 0, 1}, [&] { whenAccepted = state(); }));
  EXPECT_EQ(whenAccepted, emulated::ProcessState::Busy);
}

// Given a process started on the device that has not reached a message
// loop, it should count as busy once registered (even over a state file left
// by an ended process with its pid), and as ended once it has gone.
TEST_F(MessageTest, RegisteredProcessesAreBusyUntilTheyEnd) {
  pid_t pid = -1;
  char program[] = "/bin/sleep";
  char seconds[] = "60";
  char* argv[] = {program, seconds, nullptr};
  ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, nullptr), 0);
  std::ofstream(m_device.root() / "run" / (std::to_string(pid) + ".state")) << "1 I\n";
  EXPECT_EQ(emulated::GetProcessState(pid), emulated::ProcessState::Ended);

  emulated::RegisterDeviceProcess(pid);
  EXPECT_EQ(emulated::GetProcessState(pid), emulated::ProcessState::Busy);
  EXPECT_FALSE(emulated::IsDeviceIdle());

  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(emulated::GetProcessState(pid), emulated::ProcessState::Ended);
  EXPECT_TRUE(emulated::IsDeviceIdle());
}

}  // namespace
}  // namespace platform
