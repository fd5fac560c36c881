// The numbered set of modes as files: listing, renaming, adding a copy and
// deleting a mode while keeping the numbers 1 to n without gaps. What holds
// a mode's number moves with the mode: its call filter list, the current and
// recorded modes of the global file, the calendar-rule targets and the
// user's icons.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

inline constexpr size_t kModeNameField = 50;

struct ModeEntry {
  int number = 0;
  std::u16string name;

  bool operator==(const ModeEntry&) const = default;
};

// The modes 1 to 7 whose file has a name, in number order.
std::vector<ModeEntry> ListModes();

// A name as it can be stored: at most 49 characters, without "<" and ">"
// (which would add an entry to the mode or end the value early).
std::u16string StorableModeName(std::u16string_view typed);

// Writes the name into the mode's file. False for an empty name or a file
// that cannot be written.
bool RenameMode(int mode, std::u16string_view name);

// A copy of the mode's file and number list under the first free number with
// the name; none when all seven numbers are taken, the name is empty or the
// copy fails.
std::optional<int> AddModeCopy(int from, std::u16string_view name);

// Deletes the mode, its call filter list and its icons, and moves the modes
// above a gap down with their lists and icons. "DefaultMode" and "SwitchMode" follow their modes;
// one that named the deleted mode falls back to mode 1 and to no recorded
// mode ("-1"). Calendar rules follow their target; rules that targeted the
// deleted mode are dropped.
void DeleteMode(int mode);

// The new number of each old mode number 1 to 7; 0 when the mode is gone.
using ModeRenumbering = std::array<int, 8>;

// A "Calendar Rule" value with each rule's target renumbered; rules whose
// target is gone are dropped. Other text stays as it was.
std::u16string RenumberCalendarRules(std::u16string_view value, const ModeRenumbering& renumbering);

}  // namespace kiv
