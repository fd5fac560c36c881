// A second process for message tests: owns one top-level window with the
// title given as its argument, on the device named by KIV_DEVICE, and
// answers the messages of peer_messages.h until WM_CLOSE.
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/window.h"
#include "tests/support/peer_messages.h"

namespace {

using namespace platform;
using namespace kiv::test;

// Counts what the first window's procedure gets, sent or posted; AnswerSecond does not add to it.
// Only the first window's thread touches the map, so it has no lock.
std::map<uint32_t, int64_t> g_received;
std::u16string g_title;

// The first window's thread held in kPeerHold until the second releases it.
struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
};
Hold g_hold;

// Blocks the first window's thread inside its handler, so it answers no sends meanwhile. The wait
// gives up the mutex, which lets the second thread see the hold and clear it.
void WaitWhileHeld() {
  std::unique_lock lock(g_hold.mutex);
  g_hold.held = true;
  g_hold.changed.notify_all();
  g_hold.changed.wait(lock, [] { return !g_hold.held; });
}

// Runs on the second window's own thread, which is why it can still release a hold that blocks the
// first.
LResult AnswerSecond(Hwnd, uint32_t message, WParam, LParam lParam) {
  switch (message) {
    case kPeerDouble:
      return lParam * 2;
    case kPeerWaitHeld: {
      std::unique_lock lock(g_hold.mutex);
      // Returns at once if the hold has already begun, so it doesn't matter which thread gets
      // there first.
      g_hold.changed.wait(lock, [] { return g_hold.held; });
      return 1;
    }
    case kPeerRelease: {
      std::lock_guard lock(g_hold.mutex);
      g_hold.held = false;
      g_hold.changed.notify_all();
      return 1;
    }
  }
  return 0;
}

// The window is created on the new thread because a window's messages go to the thread that
// created it. The caller blocks until the handle is there.
Hwnd OpenSecond() {
  // Owned by the thread too: it may still be in set_value when get returns.
  auto made = std::make_shared<std::promise<Hwnd>>();
  std::future<Hwnd> hwnd = made->get_future();
  std::thread([made] {
    made->set_value(CreateWindow(
        WindowParams{u"KivMsgPeer", g_title + u" 2", 0, Hwnd::None, {}, AnswerSecond}));
    Msg msg;
    while (GetMessage(msg)) {
      DispatchMessage(msg);
    }
  }).detach();
  return hwnd.get();
}

LResult SendMany(Hwnd target, LParam count) {
  LResult sum = 0;
  for (LParam i = 1; i <= count; ++i) {
    sum += SendMessage(target, kPeerDouble, 0, i);
  }
  // Goes last, since it carries the total: with count 3 and a target that doubles, 2 + 4 + 6 = 12.
  return SendMessage(target, kPeerDone, 0, sum);
}

bool IsBusy(int pid) {
  return platform::emulated::GetProcessState(pid) == platform::emulated::ProcessState::Busy;
}

LResult Look(int other) {
  return (IsBusy(::getpid()) ? kLookSelfBusy : 0) |
         (platform::emulated::IsDeviceIdle() ? kLookDeviceIdle : 0) |
         (other > 0 && IsBusy(other) ? kLookOtherBusy : 0);
}

LResult Answer(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  ++g_received[message];
  switch (message) {
    case kPeerLook:
      return Look(static_cast<int>(wParam));
    case kPeerRelayLook:
      // Passes this process's pid so that the target can report whether the relaying sender counts
      // as busy while it waits.
      return SendMessage(static_cast<Hwnd>(wParam), kPeerLook, static_cast<WParam>(::getpid()), 0);
    case kPeerPostHold:
      // Posted, so that the sender gets its answer before the hold starts; handling it here would
      // block the sender until the release.
      return PostMessage(hwnd, kPeerHold, 0, 0) ? 1 : 0;
    case kPeerRelayHold:
      SendMessage(static_cast<Hwnd>(wParam), kPeerPostHold, 0, 0);
      // Read only after the answer is back, when the target still has its posted hold to handle.
      return IsBusy(static_cast<int>(lParam)) ? 1 : 0;
    case kPeerDouble:
      return lParam * 2;
    case kPeerAskBack:
      // The 100 shows that the answer passed through here: 5 sent to a window that triples gives
      // 15 + 100 = 115.
      return SendMessage(static_cast<Hwnd>(wParam), kPeerDouble, 0, lParam) + 100;
    case kPeerSendMany:
      return SendMany(static_cast<Hwnd>(wParam), lParam);
    case kPeerCount:
      return g_received[static_cast<uint32_t>(wParam)];
    case kPeerLastJournalSeq:
      return platform::emulated::LastJournalSeq();
    // Ends the process in mid-send, so the sender never gets an answer from this handler.
    case kPeerExitNow:
      ::_exit(3);
    case kPeerOpenSecond:
      return static_cast<LResult>(OpenSecond());
    case kPeerHold:
      WaitWhileHeld();
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // The tally becomes the exit code through main's return: three kPeerTally messages before
      // WM_CLOSE give 3.
      PostQuitMessage(static_cast<int>(g_received[kPeerTally]));
      return 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return 64;
  }
  g_title = MultiByteToWide(std::string_view(argv[1]));
  Hwnd hwnd = CreateWindow(WindowParams{u"KivMsgPeer", g_title, 0, Hwnd::None, {}, Answer});
  if (hwnd == Hwnd::None) {
    return 65;
  }
  Msg msg;
  while (GetMessage(msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return static_cast<int>(msg.wParam);
}
