// Backup and restore of the whole set of modes: the mode files, their call
// filter lists and the global configuration file, between the install folder
// and a KivBackup folder. Either every file of the set is replaced or none,
// also when the program is killed on the way (see set_transfer.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv {

// A data file holds at most 5500 characters of at most four bytes each on
// disk; a larger file in a backup is not one of ours, and restoring it would
// make every later read of it slow and large.
inline constexpr uint64_t kMaxSetFileBytes = 64 * 1024;

// The KivBackup folder under a folder the user picked.
std::u16string BackupFolderUnder(std::u16string_view chosen);

// Copies the set into chosen\KivBackup, which afterwards holds exactly the
// files of the set that exist now. False when nothing was copied or a copy
// failed; the earlier backup then stays as it was.
bool BackupModes(std::u16string_view chosen);

// Copies the files that a KivBackup folder holds over the install folder's;
// files the backup lacks are left as they are. False, with nothing changed,
// when the folder holds neither a mode file nor the global file, holds a file
// larger than kMaxSetFileBytes, is the install folder itself, or a file
// cannot be replaced.
bool RestoreModes(std::u16string_view backup);

// Finishes or drops a restore into the install folder that a crash cut
// short; run at every start.
void FinishInterruptedRestore();

}  // namespace kiv
