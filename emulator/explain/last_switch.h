// The last switch of mode on the device and its cause, read from what the
// device records: the journal (every mode application begins with the
// system volume's registry write; run-at-time requests; cell reports), the
// process table (which program started with which words) and the calendar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KivTools/rules/switch_cause.h"
#include "platform/clock.h"

namespace emulator {

// The last mode application in the journal and what made the program do it.
struct LastApply {
  platform::FileTime at = 0;
  kiv::Trigger trigger = kiv::Trigger::ByHand;
  std::u16string program;
  std::u16string commandLine;
};
std::optional<LastApply> FindLastApply();

struct LastSwitch {
  platform::FileTime at = 0;
  kiv::SwitchCause cause = kiv::SwitchCause::ByHand;
  std::u16string program;      // device path of the program that switched
  std::u16string commandLine;  // the words it was started with
};

// None when no program has applied a mode since the journal began.
std::optional<LastSwitch> FindLastSwitch();

// A mode application of the journal with its cause. The hold after each
// is the hold before the one that followed it; the newest's is the hold
// the device is in.
struct SwitchRecord {
  int64_t seq = 0;  // the journal entry it began with
  int64_t pid = 0;  // host pid of the process that applied it
  LastApply apply;
  kiv::SwitchCause cause = kiv::SwitchCause::ByHand;
};

// The newest `count` mode applications, oldest first.
std::vector<SwitchRecord> FindSwitches(size_t count);

}  // namespace emulator
