// Ended children of the daemon's process. A command run for the web screen
// waits for the programs it starts by their pid and needs their exit codes,
// so while one runs nothing else may collect children; between commands
// the daemon collects every ended child (a background program that a page
// started and that ended later), so that none stays a zombie.
#pragma once

#include <shared_mutex>

namespace emulator {

// Held while a command (or a preview) may wait for its own children; many
// may hold it at once.
std::shared_lock<std::shared_mutex> HoldChildren();

// Collects every ended child unless a command holds them; never blocks.
void ReapEndedChildren();

}  // namespace emulator
