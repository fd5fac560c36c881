// Pushes one mode file's settings into the device, group by group, and
// records the timing of every group in the event log.
#pragma once

#include <optional>
#include <string_view>

#include "KivTools/config/event_log.h"
#include "KivTools/modes/misc_settings.h"

namespace kiv {

enum class Applied { Whole, HeldByCall, NoFile };

class ModeApplier {
 public:
  // Applies the mode file's setting groups whose gates are on, then tells
  // the background window to reload the mode's call settings. Nothing is
  // applied while a call is in progress or when the file does not open.
  Applied ApplyMode(std::u16string_view modePath, OutsideActs acts = OutsideActs::Do);

  // Writes the mode file's notification blocks into the device's events of
  // the same display name, unless "EnableNotifs" reads as 0. Always 0.
  int ApplyNotifications(std::u16string_view modePath);

 private:
  EventLog m_log;
};

// The mode number of a mode file path, when the background window can build
// the same file name back from it ("KivMode%d.txt", letter case aside).
std::optional<int> ModeNumberOfPath(std::u16string_view modePath);

}  // namespace kiv
