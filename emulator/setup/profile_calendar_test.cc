#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulator/setup/profile.h"

namespace emulator {
namespace {

// Given a calendar line, the profile should say whether the device has a
// Pocket Outlook store; anything but on or off is an error with its line.
TEST(ProfileCalendarTest, OnOrOff) {
  EXPECT_TRUE(ParseProfile("oem x\n", "a.profile").profile->pocketOutlook);
  EXPECT_FALSE(ParseProfile("calendar off\n", "a.profile").profile->pocketOutlook);
  EXPECT_TRUE(ParseProfile("calendar off\ncalendar on\n", "a.profile").profile->pocketOutlook);
  ProfileLoad bad = ParseProfile("\ncalendar maybe\n", "a.profile");
  EXPECT_FALSE(bad.profile);
  EXPECT_THAT(bad.error, ::testing::StartsWith("a.profile:2: calendar takes on or off"));
  EXPECT_FALSE(LoadProfile("nocalendar").profile->pocketOutlook);
}

}  // namespace
}  // namespace emulator
