// Puts a set of files in place all or nothing, even across a crash: every
// new file is first staged beside its target, then a marker is written, and
// only then are the targets replaced one by one. A start after a crash
// finishes a transfer whose marker is there and drops one whose marker is
// not, so the targets hold either the whole old set or the whole new one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// What becomes of a target file whose namesake the source lacks.
enum class AbsentFiles { Kept, Removed };

struct SetTransfer {
  std::u16string source;  // folder the new files come from
  std::u16string target;  // folder whose files they replace
  // Every path the set may hold, below both folders ("\KivModes\KivPhone.txt").
  std::vector<std::u16string> paths;
  AbsentFiles absent = AbsentFiles::Kept;
};

// Finishes a transfer cut short before, then checks that every target can be
// written, stages, marks and switches. False with the targets unchanged when
// the source holds none of the paths, a target cannot be written or a
// staging copy fails; false with the marker kept when replacing failed, so
// that the next start tries again.
bool TransferFileSet(const SetTransfer& transfer);

// Finishes or drops a transfer into the folder that was cut short.
void FinishFileSetTransfer(std::u16string_view target, const std::vector<std::u16string>& paths);

// Where a transfer may be stopped as a kill would stop it.
enum class TransferPoint { Staged, Marked, Replaced, Removed };
// Called at each point with the index of the file concerned (0 for Marked
// and Removed); answering true stops the transfer there. For tests only.
using TransferInterruption = std::function<bool(TransferPoint point, size_t index)>;
void SetTransferInterruption(TransferInterruption interruption);

}  // namespace kiv
