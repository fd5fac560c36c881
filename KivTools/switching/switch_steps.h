// What an automatic switch (time, cell) does with the mode it picked,
// depending on the switch hold.
#pragma once

namespace kiv {

// Applies the mode, makes it the current one and tells the outside windows.
void SwitchAutomatically(int mode);

// Under a hold: only remembers the mode for the moment the hold ends.
void RecordSwitchTarget(int mode);

}  // namespace kiv
