/*
 * Posts messages to the test's own thread and peeks them back, checking that a range filter leaves
 * the other messages queued and that a quit request outlives a filtered peek.
 */
#include "platform/peek_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_device.h"

namespace platform {
namespace {

// Peeks with the range 0, 0, so the result shows what earlier calls left and in which order.
std::vector<uint32_t> DrainAll() {
  std::vector<uint32_t> numbers;
  Msg msg;
  while (PeekMessage(msg, Hwnd::None, 0, 0, PeekRemove::Yes)) {
    numbers.push_back(msg.message);
  }
  return numbers;
}

class PeekMessageTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

TEST_F(PeekMessageTest, GivenARangeWeShouldTakeOnlyMessagesInItAndKeepTheOthersInOrder) {
  for (uint32_t number : {0x401u, 0x100u, 0x402u, 0x200u}) {
    PostThreadMessage(number, 0, 0);
  }
  Msg msg;
  // 0x401 is first in the queue but above 0x3FF, so 0x100 is found; PeekRemove::No leaves it for
  // the next call.
  ASSERT_TRUE(PeekMessage(msg, Hwnd::None, 0, 0x3FF, PeekRemove::No));
  EXPECT_EQ(msg.message, 0x100u);
  ASSERT_TRUE(PeekMessage(msg, Hwnd::None, 0, 0x3FF, PeekRemove::Yes));
  EXPECT_EQ(msg.message, 0x100u);
  ASSERT_TRUE(PeekMessage(msg, Hwnd::None, 0, 0x3FF, PeekRemove::Yes));
  EXPECT_EQ(msg.message, 0x200u);
  EXPECT_FALSE(PeekMessage(msg, Hwnd::None, 0, 0x3FF, PeekRemove::Yes));
  EXPECT_EQ(DrainAll(), (std::vector<uint32_t>{0x401, 0x402}));
}

TEST_F(PeekMessageTest, GivenAQuitRequestPeekingOtherMessagesShouldKeepIt) {
  PostThreadMessage(0x401, 0, 0);
  PostQuitMessage(7);
  Msg msg;
  EXPECT_FALSE(PeekMessage(msg, Hwnd::None, 0x100, 0x3FF, PeekRemove::Yes));
  ASSERT_TRUE(GetMessage(msg));
  EXPECT_EQ(msg.message, 0x401u);
  // The quit request comes after the posted message: GetMessage returns false, with the exit code
  // in wParam.
  EXPECT_FALSE(GetMessage(msg));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
}  // namespace platform
