#include "emulator/last_switch.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "KivTools/rules/switch_state.h"
#include "emulator/calendar_import.h"
#include "emulator/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/journal_entries.h"

namespace emulator {

namespace {

namespace em = platform::emulated;
using platform::FileTime;

constexpr FileTime kMinute = 600'000'000;

// The first device call of every mode application.
constexpr std::string_view kApplyMarker = "regsetvalue hkcu \\controlpanel\\volume volume ";

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsApply(const em::JournalEntry& entry) {
  return Lower(entry.line).starts_with(kApplyMarker);
}

struct Starter {
  std::u16string module;
  std::u16string commandLine;
  int64_t journalSeq = 0;  // its entries come after this one
};

// The program that wrote this journal entry, from the process table. Host
// pids come round again: the newest row that began before the entry is it.
// A journal emptied since the program began numbers anew; then the newest
// row is, and all its entries count.
std::optional<Starter> StarterOf(const em::JournalEntry& entry) {
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  em::Statement row = db->Prepare(
      "SELECT module, command_line, coalesce(journal_seq, 0) AS since FROM process "
      "WHERE host_pid = ? AND started <= ? ORDER BY since < ? DESC, pid DESC LIMIT 1");
  row.Bind(1, entry.pid).Bind(2, static_cast<int64_t>(entry.time)).Bind(3, entry.seq);
  if (!row.Next()) {
    return std::nullopt;
  }
  const int64_t since = row.Int(2);
  return Starter{platform::MultiByteToWide(row.Text(0)), platform::MultiByteToWide(row.Text(1)),
                 since < entry.seq ? since : 0};
}

std::vector<std::u16string> Words(std::u16string_view commandLine) {
  std::vector<std::u16string> words;
  std::istringstream in(platform::WideToMultiByte(commandLine));
  for (std::string word; in >> word;) {
    words.push_back(platform::MultiByteToWide(word));
  }
  return words;
}

// The process that switched did it on its radio thread after a cell
// report, not for its own command word: a cell query of its own, or a cell
// set from outside while it ran, since its previous mode application.
bool AfterCellReport(const std::vector<em::JournalEntry>& journal, size_t apply, int64_t startSeq) {
  const int64_t pid = journal[apply].pid;
  bool cellSet = false;
  for (size_t i = apply; i-- > 0 && journal[i].seq > startSeq;) {
    const em::JournalEntry& entry = journal[i];
    if (entry.pid != pid) {
      cellSet = cellSet || entry.line.starts_with("SetServingCell ");
      continue;
    }
    if (IsApply(entry)) {
      return cellSet;
    }
    if (cellSet || entry.line.starts_with("RIL_GetCellTowerInfo")) {
      return true;
    }
  }
  return false;
}

// The last run-at-time request of the main program before the switch came
// from the lock screen: the start was the lock's end.
bool LockRequested(const std::vector<em::JournalEntry>& journal, size_t apply) {
  for (size_t i = apply; i-- > 0;) {
    const em::JournalEntry& entry = journal[i];
    if (entry.line.starts_with("CeRunAppAtTime ") &&
        Lower(entry.line).find("kivtools.exe") != std::string::npos) {
      std::optional<Starter> starter = StarterOf(entry);
      return starter && kiv::TriggerOf(starter->module, Words(starter->commandLine)) ==
                            kiv::Trigger::LockScreen;
    }
  }
  return false;
}

FileTime MinuteOf(FileTime at) {
  return at / kMinute * kMinute;
}

// An appointment ends in the minute of this switch and the switch before it
// came at its start: that switch began the calendar's hold, which nothing
// ends but the appointment. An appointment that held nothing (no mode's
// rule took it) is no cause, whatever switched in that minute.
bool HeldAppointmentEnds(const std::vector<em::JournalEntry>& journal, size_t apply) {
  auto previous =
      std::find_if(std::make_reverse_iterator(journal.begin() + apply), journal.rend(), IsApply);
  if (previous == journal.rend()) {
    return false;
  }
  const FileTime minute = MinuteOf(journal[apply].time);
  const FileTime started = MinuteOf(previous->time);
  // Only what began in that minute: the look stays one minute long however
  // long ago the switch before came.
  std::optional<std::vector<Occurrence>> list = ListOccurrences(started, started + kMinute);
  return list && std::any_of(list->begin(), list->end(), [&](const Occurrence& occurrence) {
           return !occurrence.allDay && MinuteOf(occurrence.end) == minute &&
                  MinuteOf(occurrence.start) == started;
         });
}

kiv::Hold HoldBefore(kiv::Trigger trigger, kiv::Hold after,
                     const std::vector<em::JournalEntry>& journal, size_t apply) {
  if (trigger == kiv::Trigger::LockScreen && after != kiv::Hold::Lock) {
    return kiv::Hold::Lock;  // the lock screen stopped by hand
  }
  if (trigger != kiv::Trigger::Scheduled) {
    return kiv::Hold::Free;
  }
  if (LockRequested(journal, apply)) {
    return kiv::Hold::Lock;
  }
  if (after != kiv::Hold::Calendar && HeldAppointmentEnds(journal, apply)) {
    return kiv::Hold::Calendar;
  }
  return kiv::Hold::Free;
}

}  // namespace

namespace {

std::optional<size_t> LastApplyIndex(const std::vector<em::JournalEntry>& journal) {
  auto found = std::find_if(journal.rbegin(), journal.rend(), IsApply);
  if (found == journal.rend()) {
    return std::nullopt;
  }
  return static_cast<size_t>(journal.rend() - found) - 1;
}

LastApply ApplyAt(const std::vector<em::JournalEntry>& journal, size_t apply) {
  const em::JournalEntry& entry = journal[apply];
  Starter starter = StarterOf(entry).value_or(Starter{});
  kiv::Trigger trigger = kiv::TriggerOf(starter.module, Words(starter.commandLine));
  if (AfterCellReport(journal, apply, starter.journalSeq)) {
    trigger = kiv::Trigger::Cell;
  }
  return {entry.time, trigger, starter.module, starter.commandLine};
}

}  // namespace

std::optional<LastApply> FindLastApply() {
  const std::vector<em::JournalEntry> journal = em::ReadJournal();
  std::optional<size_t> apply = LastApplyIndex(journal);
  return apply ? std::optional(ApplyAt(journal, *apply)) : std::nullopt;
}

std::optional<LastSwitch> FindLastSwitch() {
  const std::vector<em::JournalEntry> journal = em::ReadJournal();
  std::optional<size_t> apply = LastApplyIndex(journal);
  if (!apply) {
    return std::nullopt;
  }
  const LastApply last = ApplyAt(journal, *apply);
  const kiv::Hold after = kiv::ReadSwitchState(kProgramFolder).holdKind();
  const kiv::Hold before = HoldBefore(last.trigger, after, journal, *apply);
  return LastSwitch{last.at, kiv::CauseOfSwitch(last.trigger, before, after), last.program,
                    last.commandLine};
}

}  // namespace emulator
