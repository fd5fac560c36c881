/*
 * Times an incoming call's rings from the last one seen, its own or foreign, with m_seenRings at
 * -1 as the idle state.
 */
#include "emulator/operate/ringer.h"

#include <algorithm>

namespace emulator {

bool Ringer::ShouldRing(bool incoming, int64_t rings, TimePoint now) {
  if (!incoming) {
    m_seenRings = -1;
    return false;
  }
  if (rings != m_seenRings) {
    Rang(rings, now);  // a ring from elsewhere starts the interval anew
    return false;
  }
  return now - m_lastRing >= kRingInterval;
}

void Ringer::Rang(int64_t rings, TimePoint now) {
  m_seenRings = rings;
  m_lastRing = now;
}

int Ringer::WaitMs(TimePoint now) const {
  if (m_seenRings < 0) {
    return -1;
  }
  // Rounded up, so that a poll of this length does not end before the ring is due.
  auto left = m_lastRing + kRingInterval - now;
  return static_cast<int>(
      std::max<int64_t>(1, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

}  // namespace emulator
