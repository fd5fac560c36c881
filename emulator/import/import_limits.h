// The bounds of a process that imports a file: whatever the file asks of
// the readers (and of libical, which has no bounds of its own), the
// process ends within them, and the import's transaction with it.
#pragma once

#include <cstdint>

namespace emulator {

inline constexpr int kImportCpuSeconds = 60;
inline constexpr uint64_t kImportMemoryBytes = uint64_t{3} << 30;

// The one line a process stopped at its time bound leaves on stderr.
inline constexpr const char* kImportTimeMessage =
    "the import took more than 60 s of processor time; nothing was imported";

// Bounds this process's processor time (it ends with kImportTimeMessage)
// and, unless a sanitizer reserves its shadow memory, its address space
// (allocations fail). For a process that imports and ends.
void LimitImportProcess();

}  // namespace emulator
