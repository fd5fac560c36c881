// Whether the device looks idle while a process handles a send from
// another: a sender whose state file says busy covers the whole send, any
// other sender leaves the receiver to say so itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/storage/device_db.h"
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

  static WParam Me() { return static_cast<WParam>(::getpid()); }

  TestDevice m_device;
};

// Given a sender with no state file (a test, a tool, kivdevice's daemon),
// the receiver should say it is busy while it handles the send.
TEST_F(SendIdleTest, ASenderWithoutAStateFileLeavesTheReceiverToSayBusy) {
  PeerProcess receiver("Receiver");
  WaitUntilIdle(receiver);
  EXPECT_EQ(platform::SendMessage(receiver.hwnd(), kPeerLook, Me(), 0), kLookSelfBusy);
  WaitUntilIdle(receiver);
}

// Given a sender in its loop, busy until it has the answer, the device
// should look busy throughout the send without the receiver saying so, and
// the receiver should still be idle once it has answered.
TEST_F(SendIdleTest, ABusySenderCoversItsSend) {
  PeerProcess sender("Sender");
  PeerProcess receiver("Receiver");
  WaitUntilIdle(receiver);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(platform::SendMessage(sender.hwnd(), kPeerRelayLook,
                                    static_cast<WParam>(receiver.hwnd()), 0),
              kLookOtherBusy);
    EXPECT_EQ(GetProcessState(receiver.pid()), ProcessState::Idle);
  }
}

// Given a covered send whose handler leaves its receiver more to do, the
// receiver should be busy by the time the sender has the answer, and settle
// once it is done.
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
  EXPECT_EQ(
      platform::SendMessage(sender.hwnd(), kPeerRelayLook, static_cast<WParam>(receiver.hwnd()), 0),
      kLookOtherBusy);
}

// Given a program without a loop of its own, it should cover its sends once
// a launcher has marked it busy, and not before.
TEST_F(SendIdleTest, AProgramWithoutALoopCoversItsSendsOnceRegistered) {
  PeerProcess receiver("Receiver");
  WaitUntilIdle(receiver);
  platform::emulated::EnableCallBursts(std::chrono::hours(1));  // as a program's
  EXPECT_EQ(platform::SendMessage(receiver.hwnd(), kPeerLook, Me(), 0), kLookSelfBusy);
  WaitUntilIdle(receiver);
  platform::emulated::RegisterDeviceProcess(::getpid());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(platform::SendMessage(receiver.hwnd(), kPeerLook, Me(), 0), kLookOtherBusy);
  }
  platform::emulated::EndCallBursts();
  std::filesystem::remove(m_device.root() / "run" / (std::to_string(::getpid()) + ".state"));
}

}  // namespace
}  // namespace kiv::test
