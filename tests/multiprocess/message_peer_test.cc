#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/mode_windows.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_db_test_util.h"
#include "platform/window.h"
#include "tests/support/peer_messages.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_device.h"

namespace kiv::test {
namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;
using ::testing::ElementsAre;

class MessagePeerTest : public ::testing::Test {
 protected:
  // A window of this process that answers the peer: kPeerDouble with
  // lParam * 3, kPeerDone by ending the loop.
  Hwnd MakeAnsweringWindow() {
    return platform::CreateWindow(platform::WindowParams{
        u"Test", u"Test Side", 0, Hwnd::None, {}, [this](Hwnd, uint32_t message, WParam, LParam l) {
          if (message == kPeerDone) {
            m_peerSum = l;
            platform::PostQuitMessage(0);
          }
          return message == kPeerDouble ? l * 3 : 0;
        }});
  }

  TestDevice m_device;
  LResult m_peerSum = -1;
};

// Given a peer process, we should find its window by its title in any
// letter case, get its answers back, and journal each send.
TEST_F(MessagePeerTest, FindsThePeerByTitleAndGetsItsAnswers) {
  PeerProcess peer("MsgPeer One");
  EXPECT_EQ(FindWindowByTitle(u"MSGPEER ONE"), peer.hwnd());
  EXPECT_EQ(FindWindowByTitle(u"msgpeer one"), peer.hwnd());
  EXPECT_EQ(FindWindowByTitle(u"MsgPeer"), Hwnd::None);
  EXPECT_EQ(FindWindowByTitle(u"MsgPeer One2"), Hwnd::None);

  int64_t since = m_device.LastJournalSeq();
  for (LParam value : {LParam{0}, LParam{21}, LParam{-7}, LParam{1} << 40}) {
    EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerDouble, 0, value), value * 2);
  }
  EXPECT_EQ(m_device.JournalLines(since).front(), "SendMessage \"MsgPeer One\" 0x401 0 0");
  EXPECT_EQ(m_device.JournalLines(since).size(), 4u);
}

// Given a sender whose device calls burst, each send's journal row should
// join the burst, once, and be committed by the time its send returns:
// another connection sees every row then.
TEST_F(MessagePeerTest, ABurstingSenderJournalsEachSendOnce) {
  PeerProcess peer("MsgPeer Burst");
  platform::emulated::OtherProcess other(m_device.root());
  platform::emulated::EnableCallBursts(std::chrono::hours(1));
  for (LParam sent = 1; sent <= 3; ++sent) {
    EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerDouble, 0, sent), sent * 2);
    EXPECT_EQ(other.Text("SELECT count(*) FROM journal WHERE line LIKE "
                         "'SendMessage \"MsgPeer Burst\" 0x401 0 %'"),
              std::to_string(sent));
  }
  platform::emulated::EndCallBursts();
}

// Given a sender that bursts or not, the receiver should see the send's
// row as the journal's last while it handles the send: the row is
// committed before the send goes out, and nothing comes between.
TEST_F(MessagePeerTest, TheReceiverSeesTheSendsRowWhileItHandlesIt) {
  PeerProcess peer("MsgPeer Seq");
  for (bool bursts : {false, true}) {
    if (bursts) {
      platform::emulated::EnableCallBursts(std::chrono::hours(1));
    }
    for (LParam sent = 1; sent <= 2; ++sent) {
      int64_t seen = platform::SendMessage(peer.hwnd(), kPeerLastJournalSeq, 0, sent);
      std::vector<std::string> after = m_device.JournalLines(seen - 1);
      ASSERT_FALSE(after.empty()) << bursts;
      EXPECT_EQ(after.front(), "SendMessage \"MsgPeer Seq\" 0x40E 0 " + std::to_string(sent))
          << bursts;
      EXPECT_EQ(after.size(), 1u) << bursts;
    }
  }
  platform::emulated::EndCallBursts();
}

// Given a peer that sends back to this process while handling our send,
// we should handle its send while we wait and get both answers.
TEST_F(MessagePeerTest, NestedSendsComeBack) {
  PeerProcess peer("Peer");
  Hwnd mine = MakeAnsweringWindow();
  EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerAskBack, static_cast<WParam>(mine), 5), 115);
}

// Given both processes sending to each other at the same time, neither
// should wait for ever and every answer should arrive.
TEST_F(MessagePeerTest, SendsInBothDirectionsAtOnce) {
  PeerProcess peer("Peer");
  Hwnd mine = MakeAnsweringWindow();
  constexpr LParam kCount = 200;
  ASSERT_TRUE(platform::PostMessage(peer.hwnd(), kPeerSendMany, static_cast<WParam>(mine), kCount));
  LResult sum = 0;
  for (LParam i = 1; i <= kCount; ++i) {
    sum += platform::SendMessage(peer.hwnd(), kPeerDouble, 0, i);
  }
  platform::Msg msg;
  while (platform::GetMessage(msg)) {
    platform::DispatchMessage(msg);
  }
  EXPECT_EQ(sum, kCount * (kCount + 1));
  EXPECT_EQ(m_peerSum, 3 * kCount * (kCount + 1) / 2);
}

// Given posted messages, the peer should take them all, in order before the
// WM_CLOSE posted after them.
TEST_F(MessagePeerTest, PostsReachThePeer) {
  PeerProcess peer("Peer");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(platform::PostMessage(peer.hwnd(), kPeerTally, 0, i));
  }
  ASSERT_TRUE(platform::PostMessage(peer.hwnd(), platform::WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(), 3);
  EXPECT_FALSE(platform::PostMessage(peer.hwnd(), kPeerTally, 0, 0));
}

// Given a peer with windows on two threads, the first held busy, sends to
// the second should still be answered: each thread reads the sends of its
// own senders, so none waits behind another thread of the same process.
TEST_F(MessagePeerTest, ABusyThreadHoldsUpNoSendToAnotherThread) {
  PeerProcess peer("Peer");
  auto second = static_cast<Hwnd>(platform::SendMessage(peer.hwnd(), kPeerOpenSecond, 0, 0));
  ASSERT_NE(second, Hwnd::None);
  EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerDouble, 0, 1), 2);
  ASSERT_TRUE(platform::PostMessage(peer.hwnd(), kPeerHold, 0, 0));
  EXPECT_EQ(platform::SendMessage(second, kPeerWaitHeld, 0, 0), 1);
  EXPECT_EQ(platform::SendMessage(second, kPeerDouble, 0, 4), 8);
  EXPECT_EQ(platform::SendMessage(second, kPeerRelease, 0, 0), 1);
  EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerDouble, 0, 5), 10);
}

// Given a peer that has ended in different ways, sends should return 0 at
// once and its window should be gone.
TEST_F(MessagePeerTest, SendsToAnEndedPeerReturnZero) {
  {
    PeerProcess peer("Peer");
    peer.Kill();
    EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerDouble, 0, 4), 0);
    EXPECT_FALSE(platform::IsWindow(peer.hwnd()));
    EXPECT_EQ(FindWindowByTitle(u"Peer"), Hwnd::None);
  }
  {
    PeerProcess peer("Zombie");
    peer.KillLeavingZombie();
    EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerDouble, 0, 4), 0);
    EXPECT_FALSE(platform::IsWindow(peer.hwnd()));
  }
  {
    PeerProcess peer("Dies while answering");
    EXPECT_EQ(platform::SendMessage(peer.hwnd(), kPeerExitNow, 0, 4), 0);
    EXPECT_EQ(peer.Wait(), 3);
  }
}

// Given outside windows in other processes, a mode change should reach the
// today-screen window and the tray window once each, and no other window.
TEST_F(MessagePeerTest, ModeChangeReachesOnlyTheOutsideWindows) {
  PeerProcess today("My VarIreza Today");
  PeerProcess tray("vararuz");
  PeerProcess background("KivWnd");
  NotifyModeChanged();
  std::vector<LResult> counts;
  for (PeerProcess* peer : {&today, &tray, &background}) {
    counts.push_back(platform::SendMessage(peer->hwnd(), kPeerCount, KIVM_MODECHANGED, 0));
  }
  EXPECT_THAT(counts, ElementsAre(1, 1, 0));
}

// Given a peer waiting in its message loop, it should count as idle, and
// as ended once killed.
TEST_F(MessagePeerTest, ThePeerSettlesIdle) {
  PeerProcess peer("Peer");
  while (platform::emulated::GetProcessState(peer.pid()) !=
         platform::emulated::ProcessState::Idle) {
    std::this_thread::yield();
  }
  int pid = peer.pid();
  peer.Kill();
  EXPECT_EQ(platform::emulated::GetProcessState(pid), platform::emulated::ProcessState::Ended);
}

}  // namespace
}  // namespace kiv::test
