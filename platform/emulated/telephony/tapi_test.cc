/*
 * Tests the phone API through its public calls. Each case creates its test device before it
 * initializes the app, because the calls read the phones and volumes of that device. The cases
 * cover the capability query in two steps, the refusal of unsupported requests, and volumes per
 * phone together with the journal's order of closing calls.
 */
#include "platform/tapi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kVersion = 0x00020000;

std::optional<PhoneApp> InitializeApp() {
  return PhoneApp::Initialize(u"KivTools", kVersion, PHONEINITIALIZEEXOPTION_USEEVENT);
}

TEST(PhoneInterface, GivenTheStandardDeviceWeShouldFindOneCellularPhoneThroughTwoCapsCalls) {
  kiv::test::TestDevice device;
  std::optional<PhoneApp> app = InitializeApp();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->DeviceCount(), 1u);
  EXPECT_EQ(app->ApiVersion(), kVersion);
  EXPECT_EQ(app->NegotiateApiVersion(0, kVersion, kVersion), kVersion);

  // 196 bytes hold the fixed 184 but not the texts, so the call succeeds without a name and
  // reports the size that the second call passes.
  std::optional<PhoneCaps> small = app->GetDevCaps(0, kVersion, 0, 196);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->phoneName, u"");
  EXPECT_GT(small->neededSize, 196u);
  std::optional<PhoneCaps> full = app->GetDevCaps(0, kVersion, 0, small->neededSize);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->phoneName, u"Cellular Phone");
  EXPECT_EQ(full->usedSize, small->neededSize);
  // Less than the fixed part is refused outright instead of being answered with a needed size.
  EXPECT_FALSE(app->GetDevCaps(0, kVersion, 0, 100));
}

TEST(PhoneInterface, GivenRequestsOutsideWhatADeviceSupportsWeShouldRefuseThem) {
  kiv::test::TestDevice device;
  std::optional<PhoneApp> app = InitializeApp();
  ASSERT_TRUE(app);
  EXPECT_FALSE(app->NegotiateApiVersion(0, 0x00030000, 0x00030000));
  EXPECT_FALSE(app->NegotiateApiVersion(1, kVersion, kVersion));
  EXPECT_FALSE(app->NegotiateExtVersion(0, kVersion, 0x00020000, 0x00020000));
  EXPECT_EQ(app->NegotiateExtVersion(0, kVersion, 0x00010000, 0x00010000), 0x00010000u);
  EXPECT_FALSE(Phone::Open(*app, 1, kVersion, 0, 0, PHONEPRIVILEGE_OWNER));
  // A privilege of 0 is neither owner nor monitor.
  EXPECT_FALSE(Phone::Open(*app, 0, kVersion, 0, 0, 0));
  EXPECT_FALSE(PhoneApp::Initialize(u"KivTools", 0x00010000, PHONEINITIALIZEEXOPTION_USEEVENT));

  std::optional<Phone> phone = Phone::Open(*app, 0, kVersion, 0, 0, PHONEPRIVILEGE_OWNER);
  ASSERT_TRUE(phone);
  EXPECT_FALSE(phone->SetVolume(PHONEHOOKSWITCHDEV_HANDSET, 0x10000));
  // 3 joins the handset and speaker bits, and a volume is set for one device at a time.
  EXPECT_FALSE(phone->SetVolume(3, 0x1111));
  // Still the default, which shows that the refused calls stored nothing.
  EXPECT_EQ(phone->GetVolume(PHONEHOOKSWITCHDEV_HANDSET), 0x9999u);
}

TEST(PhoneInterface, GivenAHandsetVolumeWeShouldKeepItPerDeviceAndCloseBeforeShuttingDown) {
  kiv::test::TestDevice device("twophones");
  const int64_t since = device.LastJournalSeq();
  {
    // The inner scope destroys the phone before the app, in reverse order of declaration, and does
    // so before the journal is read.
    std::optional<PhoneApp> app = InitializeApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->DeviceCount(), 2u);
    std::optional<Phone> phone = Phone::Open(*app, 1, kVersion, 0, 0, PHONEPRIVILEGE_OWNER);
    ASSERT_TRUE(phone);
    EXPECT_TRUE(phone->SetVolume(PHONEHOOKSWITCHDEV_HANDSET, 0x1111));
    EXPECT_EQ(phone->GetVolume(PHONEHOOKSWITCHDEV_HANDSET), 0x1111u);
    EXPECT_EQ(phone->GetVolume(PHONEHOOKSWITCHDEV_SPEAKER), 0x9999u);
    std::optional<Phone> other = Phone::Open(*app, 0, kVersion, 0, 0, PHONEPRIVILEGE_OWNER);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetVolume(PHONEHOOKSWITCHDEV_HANDSET), 0x9999u);
    // Closes phone 0 early, which puts its line ahead of that of phone 1.
    other.reset();
    EXPECT_EQ(phone->device(), 1u);
  }
  // The volume reads leave no line here, since GetVolume doesn't journal.
  EXPECT_THAT(device.JournalLines(since),
              ElementsAre("phoneInitializeEx KivTools 0x20000 2", "phoneOpen 1 0x20000 0x0 0 2",
                          "phoneSetVolume 1 0x1111", "phoneOpen 0 0x20000 0x0 0 2", "phoneClose 0",
                          "phoneClose 1", "phoneShutdown"));
}

}  // namespace
}  // namespace platform
