// When an incoming call rings again: kRingInterval after its last ring,
// wherever that ring came from, for as long as the call stays incoming.
#pragma once

#include <chrono>
#include <cstdint>

namespace emulator {

// The interval between two rings of an incoming call.
inline constexpr std::chrono::seconds kRingInterval{4};

class Ringer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Whether to ring now, given whether a call comes in and the rings the
  // device counted so far (a count that moved is a ring from elsewhere).
  bool ShouldRing(bool incoming, int64_t rings, TimePoint now);
  // The ring just made, with the count it left.
  void Rang(int64_t rings, TimePoint now);
  // Milliseconds until the next ring (at least 1); -1 while no call rings.
  int WaitMs(TimePoint now) const;

 private:
  int64_t m_seenRings = -1;  // -1 while no call rings
  TimePoint m_lastRing;
};

}  // namespace emulator
