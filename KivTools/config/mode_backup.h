// Backup and restore of the whole set of modes: the mode files, their call
// filter lists and the global configuration file, between the install folder
// and a KivBackup folder. Either every file of the set is replaced or none:
// the files are first copied beside their targets and put in place only when
// every copy has succeeded.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

// The KivBackup folder under a folder the user picked.
std::u16string BackupFolderUnder(std::u16string_view chosen);

// Copies the set into chosen\KivBackup, which afterwards holds exactly the
// files of the set that exist now. False when nothing was copied or a copy
// failed; the earlier backup then stays as it was.
bool BackupModes(std::u16string_view chosen);

// Copies the set from a KivBackup folder over the install folder's files;
// the modes and lists the backup does not hold are removed. False, with
// nothing changed, when the backup is not whole (no global file, modes not
// numbered from 1 without gaps, a mode or global file that is not one) or a
// copy failed, and when the folder is the install folder itself.
bool RestoreModes(std::u16string_view backup);

}  // namespace kiv
