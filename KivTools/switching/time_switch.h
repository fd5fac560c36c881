// Switches at times of day on chosen weekdays, and the one wake-up request
// that brings the program back at the next moment anything could happen.
#pragma once

#include "KivTools/rules/switch_times.h"
#include "platform/clock.h"

namespace kiv {

class EventLog;

// Run at every scheduled wake-up after the calendar check: applies (or,
// under a hold, records) the lowest mode with an entry due this minute.
void CheckTimeSwitch();

// The next moment a time entry or an appointment boundary comes due.
platform::SystemTime ComputeNextSwitchTime(const EventLog& log);

// Asks the run-at-time service to start this program at that moment;
// nothing while the lock screen holds the mode (it owns the request).
void ScheduleNextWakeUp(const EventLog& log);

}  // namespace kiv
