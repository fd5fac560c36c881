// The incoming calls as the device recorded them in its journal: the ring
// and the caller's number from the radio, the program's answer or hang-up,
// the end; with the contact's name and, for a call the filter hung up, the
// mode's number list that decided.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace emulator {

struct CallRecord {
  platform::FileTime at = 0;  // the first ring
  std::string number;         // as the radio delivered it; empty: withheld
  std::string contact;        // "First Last", empty when unknown
  int rings = 0;
  std::string outcome;    // "ringing", "answered automatically", "answered", "hung up by the
                          // call filter", "ended"
  std::string decidedBy;  // for the filter: the mode's list, e.g. "Quiet's accepted numbers list
                          // (KivCallFilter\KivList2.txt)"
  platform::FileTime endedAt = 0;  // 0 while the call goes on
};

// Oldest first.
std::vector<CallRecord> ReadCallLog();
nlohmann::json CallLogJson(const std::vector<CallRecord>& calls);

}  // namespace emulator
