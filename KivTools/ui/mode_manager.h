// Managing modes, backup and restore.
#pragma once

namespace kiv {

// Shows the mode manager and returns when it has closed.
void RunModeManager();

}  // namespace kiv
