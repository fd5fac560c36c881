// Reading the device journal back, for kivdevice, the web page and tests.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform::emulated {

struct JournalEntry {
  int64_t seq = 0;
  FileTime time = 0;    // device time
  int64_t pid = 0;      // host process id
  std::string process;  // program file name, e.g. "KivTools.exe"
  std::string service;
  std::string line;  // call and arguments, UTF-8
};

// The entries after sinceSeq and before beforeSeq, oldest first.
std::vector<JournalEntry> ReadJournal(int64_t sinceSeq = 0,
                                      int64_t beforeSeq = std::numeric_limits<int64_t>::max());
// The sequence number of the newest entry, 0 for an empty journal.
int64_t LastJournalSeq();
// Empties the journal and restarts its numbering (a device just built).
void ClearJournal();

}  // namespace platform::emulated
