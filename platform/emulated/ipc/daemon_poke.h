// The device daemon sleeps until its next start or ring is due; whoever
// changes what is due pokes it awake through a datagram socket in run/.
#pragma once

#include <filesystem>

namespace platform::emulated {

// <root>/run/kivdevice.sock: where the daemon of a device listens.
std::filesystem::path DaemonSocketPath(const std::filesystem::path& root);

// Tells the daemon of this process's device, if one runs, to look again at
// the run-at-time requests, the clock and the call. Never blocks.
void PokeDaemon();

}  // namespace platform::emulated
