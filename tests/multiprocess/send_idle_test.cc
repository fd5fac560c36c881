// The state a process keeps in run/ while it handles a send from another:
// busy while it handles it, whoever sent it, and idle again after, with a
// write that wakes a wait for the device to settle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/state_watch.h"
#include "platform/window.h"
#include "tests/support/peer_messages.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_device.h"

namespace kiv::test {
namespace {

using platform::Hwnd;
using platform::WParam;
using platform::emulated::GetProcessState;
using platform::emulated::ProcessState;

class SendIdleTest : public ::testing::Test {
 protected:
  // Until the peer's loops wait with nothing to do.
  static void WaitUntilIdle(const PeerProcess& peer) {
    while (GetProcessState(peer.pid()) != ProcessState::Idle) {
      std::this_thread::yield();
    }
  }

  TestDevice m_device;
};

// Given a send from this process (no state file: a test, a tool, the
// daemon) and one from a peer in its loop, the receiver should be busy
// while it handles each, the device not idle, and the receiver idle again
// once it has answered.
TEST_F(SendIdleTest, TheReceiverIsBusyWhileItHandlesASendFromAnySender) {
  PeerProcess sender("Sender");
  PeerProcess receiver("Receiver");
  WaitUntilIdle(receiver);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(platform::SendMessage(receiver.hwnd(), kPeerLook, 0, 0), kLookSelfBusy);
    WaitUntilIdle(receiver);
    EXPECT_EQ(platform::SendMessage(sender.hwnd(), kPeerRelayLook,
                                    static_cast<WParam>(receiver.hwnd()), 0),
              kLookSelfBusy | kLookOtherBusy);
    WaitUntilIdle(receiver);
  }
}

// Given a send whose handler leaves its receiver more to do, the receiver
// should be busy by the time the sender has the answer, and settle once it
// is done.
TEST_F(SendIdleTest, AReceiverWithMoreToDoIsBusyWhenItsSenderHasTheAnswer) {
  PeerProcess sender("Sender");
  PeerProcess receiver("Receiver");
  auto second = static_cast<Hwnd>(platform::SendMessage(receiver.hwnd(), kPeerOpenSecond, 0, 0));
  ASSERT_NE(second, Hwnd::None);
  WaitUntilIdle(receiver);
  EXPECT_EQ(platform::SendMessage(sender.hwnd(), kPeerRelayHold,
                                  static_cast<WParam>(receiver.hwnd()), receiver.pid()),
            1);
  EXPECT_EQ(platform::SendMessage(second, kPeerWaitHeld, 0, 0), 1);
  EXPECT_EQ(platform::SendMessage(second, kPeerRelease, 0, 0), 1);
  WaitUntilIdle(receiver);
}

// Given a wait for the device to settle under way, a receiver that goes
// idle again after a send should wake its watch of run/.
TEST_F(SendIdleTest, AReceiverThatSettlesWakesAWait) {
  PeerProcess receiver("Receiver");
  WaitUntilIdle(receiver);
  platform::emulated::StateWatch watch(m_device.root() / "run");
  ASSERT_TRUE(watch.Active());
  platform::emulated::IdleWaitScope waiting;
  for (int i = 0; i < 3; ++i) {
    watch.TakeChanges();
    EXPECT_EQ(platform::SendMessage(receiver.hwnd(), kPeerDouble, 0, i), 2 * i);
    WaitUntilIdle(receiver);
    // Returns at once on the write; the time-out only ends a failing test.
    watch.Wait(receiver.pid(), std::chrono::seconds(30));
    ASSERT_TRUE(watch.TakeChanges()) << i;
  }
}

}  // namespace
}  // namespace kiv::test
