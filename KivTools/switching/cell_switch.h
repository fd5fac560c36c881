// Switches by the mobile cell the phone is in, and the cell log from which
// the user picks a mode's cells.
#pragma once

#include <cstdint>
#include <string>

namespace kiv {

// Past this size the cell log is cut back to its first line.
inline constexpr uint64_t kCellLogLimit = 60000;
// The first line kept by a cut, line end included.
inline constexpr size_t kCellLogFirstLineChars = 149;

// "%d-%d": location area code and cell id, as modes list them.
std::u16string CellKey(uint32_t locationAreaCode, uint32_t cellId);

// Called with every serving cell the radio reports: logs it while cell
// watching is on and, while cell switching is on, applies (or under the
// lock hold records) every other mode that lists the cell.
void CheckCellSwitch(uint32_t locationAreaCode, uint32_t cellId);

// Keeps only the first line (the "TimeInterval" entry) of the cell log.
bool TrimCellLog();

}  // namespace kiv
