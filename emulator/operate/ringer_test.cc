#include "emulator/operate/ringer.h"

#include <gtest/gtest.h>

namespace emulator {
namespace {

using std::chrono::milliseconds;

// Given a call that comes in, rings from elsewhere and ends, the ringer
// should ring every interval after the last ring and never once the call
// has ended, however long it waits.
TEST(Ringer, RingsEveryIntervalWhileTheCallComesIn) {
  const Ringer::TimePoint start{};
  const struct {
    int atMs;
    bool incoming;
    int64_t rings;  // as the device counts them
    bool ring;
    int waitMs;  // after this step (and the ring, if any)
  } steps[] = {
      {0, false, 0, false, -1},
      {0, true, 1, false, 4000},  // the call's first ring came with it
      {3999, true, 1, false, 1},
      {4000, true, 1, true, 4000},
      {5000, true, 3, false, 4000},  // rung from elsewhere: the interval starts anew
      {8999, true, 3, false, 1},
      {9000, true, 3, true, 4000},
      {9500, false, 4, false, -1},  // answered or hung up
      {60000, false, 4, false, -1},
      {600000, false, 4, false, -1},
      {600001, true, 5, false, 4000},  // the next call starts afresh
  };
  Ringer ringer;
  int64_t rings = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.atMs);
    const Ringer::TimePoint now = start + milliseconds(step.atMs);
    rings = step.rings;
    bool rang = ringer.ShouldRing(step.incoming, rings, now);
    EXPECT_EQ(rang, step.ring);
    if (rang) {
      ringer.Rang(++rings, now);
    }
    EXPECT_EQ(ringer.WaitMs(now), step.waitMs);
  }
}

}  // namespace
}  // namespace emulator
