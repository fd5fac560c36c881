#include "platform/named_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/test_device.h"

namespace platform {
namespace {

// Whether another thread (as another process would) takes the lock without
// waiting for it.
bool TakenElsewhere(std::u16string_view name) {
  bool taken = false;
  std::thread([&] { taken = NamedLock(name, LockWait::Never).Taken(); }).join();
  return taken;
}

// Given a lock held, one that does not wait should not take it, whatever
// case its name is in, and should take it once it is free; the holder's own
// thread takes it again as it nests.
TEST(NamedLockTest, ALockThatDoesNotWaitTakesOnlyAFreeLock) {
  kiv::test::TestDevice device;
  EXPECT_TRUE(TakenElsewhere(u"\\Program Files\\Kivanta\\KivModes\\KivPhone.txt.switch"));
  {
    NamedLock held(u"\\Program Files\\Kivanta\\KivModes\\KivPhone.txt.switch");
    EXPECT_FALSE(TakenElsewhere(u"\\PROGRAM FILES\\Kivanta\\KivModes\\KivPhone.txt.switch"));
    EXPECT_TRUE(TakenElsewhere(u"\\another lock"));
    NamedLock again(u"\\Program Files\\Kivanta\\KivModes\\KivPhone.txt.switch", LockWait::Never);
    EXPECT_TRUE(again.Taken());
  }
  EXPECT_TRUE(TakenElsewhere(u"\\Program Files\\Kivanta\\KivModes\\KivPhone.txt.switch"));
}

}  // namespace
}  // namespace platform
