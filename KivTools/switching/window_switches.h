// The switches the windows make by hand, each with its own order of steps,
// and the lock hold that the lock screen begins and ends.
#pragma once

#include <string>

#include "platform/clock.h"

namespace kiv {

// Whether the lock screen holds switching now.
bool IsLockHeld();

// A mode button of the mode menu: applies the mode, makes it current and
// tells the outside windows. The hold is left as it is. A mode whose file
// has vanished since the menu opened is not made current.
void SwitchFromMenu(int mode);

// The indicator's time-out: applies the shown mode, makes it current, frees
// the hold and tells the outside windows; of a vanished mode only the hold
// is freed.
void SwitchFromIndicator(int mode);

// After the tools window has closed, outside a lock hold: the current mode
// applied again, so that edits of it take effect, and the next wake-up.
enum class ReapplyCaller { Dispatcher, MenuSettings };
void ReapplyCurrentMode(ReapplyCaller caller);

// The lock's length as the time picker shows it.
struct LockDuration {
  int hours = 0;
  int minutes = 0;
};
// Locks the mode for the duration: the current mode becomes the one to
// return to, the mode is applied and made current, and the program is
// registered to run at the lock's end. False (nothing done) for a duration
// of no length, or when the switch cannot be recorded (a full disk).
bool BeginLock(int mode, LockDuration duration);
// "Stop" on the locked notice: the hold ends, the mode to return to comes
// back, and the next automatic wake-up replaces the lock's end.
void StopLock();

// The moment a lock begun now ends.
platform::SystemTime LockEnd(const platform::SystemTime& now, LockDuration duration);

}  // namespace kiv
