// The copy of device.db that a preview runs on: the device as it is now,
// without its past. The journal's old rows and the rows of ended processes
// are what grows with every start; nothing the copy runs reads them, and
// copying them would make a preview slower the older its device.
#pragma once

#include <filesystem>

namespace emulator {

// Writes the current device's database to `file` (which must not exist) as
// one consistent snapshot: every table and index, the journal's last row
// only (so that its numbers run on), the process table without ended rows.
// Throws std::runtime_error when the copy cannot be made.
void SnapshotDeviceDb(const std::filesystem::path& file);

}  // namespace emulator
