// The data files the main program restores at every start, and their
// default contents.
#pragma once

#include <string>

#include "common/config_file.h"

namespace kiv {

// The default text of mode n (1..5) without its notification blocks; empty
// for other numbers.
std::u16string DefaultModeText(int mode);

// Puts the default content chosen by the file name of the object's path into
// its text (mode files also get the device's notification blocks). Meant for
// an object whose Open failed; the caller saves.
void FillDefaultContent(ConfigFile& file);

// Creates the data folders, the event log when missing, and - when the global
// configuration file is missing - the missing mode files 1..5 and then, once
// they are all there, that file. A file that is there but cannot be read or
// written is left as it is and reported.
void CreateDataFiles();

}  // namespace kiv
