// The watchers of the background window as the switch options set them:
// what is stored, what the background window is told, and the wake-up
// program that checks the cell.
#pragma once

namespace kiv {

struct Watchers {
  bool phone = false;
  bool calendar = false;
  bool cell = false;
};

// The watchers as they can run: cells are watched only with the phone.
Watchers SettledWatchers(Watchers wanted);

// Stores the settled watchers in one change of the global file, then tells
// the background window the state of each (phone, calendar, cell), starts
// the wake-up program or cancels its next run, and closes the background
// window when nothing is watched. The file is not held while the window is
// told: the background window may change the file itself on the way.
void SetWatchers(Watchers wanted);

}  // namespace kiv
