/*
 * Checks that sets of a named event and audio reload requests are counted in the device's store
 * and journaled in order. Counts are read straight from the store by key, independently of the
 * objects that wrote them.
 */
#include "platform/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/emulated/storage/service_text.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

class SignalTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

// The first handle is closed before the second is created, so the count of 2 shows that it
// survives a close.
TEST_F(SignalTest, GivenOneNameOpenedTwiceWeShouldCountEverySetOfTheSharedEvent) {
  const int64_t since = m_device.LastJournalSeq();
  {
    auto first =
        NamedEvent::Create(u"BackLightChangeEvent", EventReset::Auto, EventInitial::NonSignalled);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Set());
  }
  {
    // Other modes under the same name neither restart the count nor add to it: starting signalled
    // is not a set.
    auto again =
        NamedEvent::Create(u"BackLightChangeEvent", EventReset::Manual, EventInitial::Signalled);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Set());
  }
  EXPECT_EQ(emulated::ReadMetaNumber("state.event.BackLightChangeEvent.sets", 0), 2);
  // Nothing here touches this event, so the default of 0 comes back.
  EXPECT_EQ(emulated::ReadMetaNumber("state.event.PowerManager/ReloadActivityTimeouts.sets", 0), 0);
  EXPECT_THAT(
      m_device.JournalLines(since),
      ElementsAre("CreateEvent \"BackLightChangeEvent\" auto-reset non-signalled",
                  "SetEvent \"BackLightChangeEvent\"", "CloseHandle \"BackLightChangeEvent\"",
                  "CreateEvent \"BackLightChangeEvent\" manual-reset signalled",
                  "SetEvent \"BackLightChangeEvent\"", "CloseHandle \"BackLightChangeEvent\""));
}

TEST_F(SignalTest, GivenAnEmptyNameWeShouldCreateNoEvent) {
  EXPECT_FALSE(NamedEvent::Create(u"", EventReset::Auto, EventInitial::NonSignalled));
}

// Two identical calls must give two counts and two lines, not be merged into one.
TEST_F(SignalTest, GivenReloadRequestsWeShouldCountAndJournalEach) {
  const int64_t since = m_device.LastJournalSeq();
  AudioUpdateFromRegistry();
  AudioUpdateFromRegistry();
  EXPECT_EQ(emulated::ReadMetaNumber("state.audio.reloads", 0), 2);
  EXPECT_THAT(m_device.JournalLines(since),
              ElementsAre("AudioUpdateFromRegistry", "AudioUpdateFromRegistry"));
}

}  // namespace
}  // namespace platform
