#include "emulator/explain/last_switch.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <vector>

#include "KivTools/rules/switch_state.h"
#include "emulator/import/calendar_import.h"
#include "emulator/setup/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/journal_entries.h"

namespace emulator {

namespace {

namespace em = platform::emulated;
using platform::FileTime;

constexpr FileTime kMinute = 600'000'000;

// The first device call of every mode application (LIKE: any case).
constexpr std::string_view kApply = "RegSetValue HKCU \\ControlPanel\\Volume Volume %";
// The device's operator journals under this name: its own writes (a volume
// key, `reg set`) are no program's, and begin no mode application.
constexpr std::string_view kOperator = "kivdevice";
// A run-at-time request of the main program.
constexpr std::string_view kToolsRequest = "CeRunAppAtTime %kivtools.exe%";

struct Within {
  int64_t after = 0;  // seqs between these two
  int64_t before = std::numeric_limits<int64_t>::max();
  int64_t pid = -1;             // of this host pid, or of any
  int64_t otherThan = -1;       // of any host pid but this one
  std::string_view notBy = {};  // of any process but the one of this name
};

// The newest journal entry within whose line is like the pattern. The
// journal is read from its end: however long it has grown, a look goes back
// only as far as it must.
std::optional<em::JournalEntry> LastEntryLike(std::string_view pattern, const Within& within) {
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  em::Statement row = db->Prepare(
      "SELECT seq, time, pid, process, service, line FROM journal "
      "WHERE seq < ?1 AND seq > ?4 AND line LIKE ?2 AND (?3 < 0 OR pid = ?3) AND process IS NOT ?5 "
      "AND (?6 < 0 OR pid != ?6) ORDER BY seq DESC LIMIT 1");
  row.Bind(1, within.before)
      .Bind(2, pattern)
      .Bind(3, within.pid)
      .Bind(4, within.after)
      .Bind(5, within.notBy)
      .Bind(6, within.otherThan);
  if (!row.Next()) {
    return std::nullopt;
  }
  return em::JournalEntry{row.Int(0),  static_cast<FileTime>(row.Int(1)),
                          row.Int(2),  row.Text(3),
                          row.Text(4), row.Text(5)};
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
bool AfterCellReport(const em::JournalEntry& apply, int64_t startSeq) {
  std::optional<em::JournalEntry> previous = LastEntryLike(
      kApply, {.after = startSeq, .before = apply.seq, .pid = apply.pid, .notBy = kOperator});
  const int64_t from = std::max(startSeq, previous ? previous->seq - 1 : 0);
  std::vector<em::JournalEntry> journal = em::ReadJournal(from);
  std::erase_if(journal, [&](const em::JournalEntry& entry) { return entry.seq >= apply.seq; });
  bool cellSet = false;
  for (auto entry = journal.rbegin(); entry != journal.rend(); ++entry) {
    if (entry->pid != apply.pid) {
      cellSet = cellSet || entry->line.starts_with("SetServingCell ");
      continue;
    }
    if (previous && entry->seq == previous->seq) {
      return cellSet;
    }
    if (cellSet || entry->line.starts_with("RIL_GetCellTowerInfo")) {
      return true;
    }
  }
  return false;
}

// The process that switched did it on its radio thread as a call ended:
// the radio's disconnect is the last thing another process did before it.
bool AfterCallEnd(const em::JournalEntry& apply) {
  std::optional<em::JournalEntry> other =
      LastEntryLike("%", {.before = apply.seq, .otherThan = apply.pid});
  return other && other->line == "RIL_NOTIFY_DISCONNECT";
}

// The last run-at-time request of the main program before the switch came
// from the lock screen, and its time had come: the lock was due to end. The
// background window may be the one that switches then (on a cell report
// once the hold is free); the lock's end is still the cause.
bool LockEnded(const em::JournalEntry& apply) {
  std::optional<em::JournalEntry> request = LastEntryLike(kToolsRequest, {.before = apply.seq});
  std::optional<Starter> starter = request ? StarterOf(*request) : std::nullopt;
  if (!starter ||
      kiv::TriggerOf(starter->module, Words(starter->commandLine)) != kiv::Trigger::LockScreen) {
    return false;
  }
  const std::string& line = request->line;
  constexpr size_t kTimeLength = 19;  // "YYYY-MM-DD HH:MM:SS" ends the line
  std::optional<platform::SystemTime> due =
      line.size() < kTimeLength ? std::nullopt
                                : em::ParseDeviceTime(line.substr(line.size() - kTimeLength));
  return due && platform::SystemTimeToFileTime(*due) <= apply.time;
}

FileTime MinuteOf(FileTime at) {
  return at / kMinute * kMinute;
}

// An appointment ends in the minute of this switch and the switch before it
// came at its start: that switch began the calendar's hold, which nothing
// ends but the appointment. An appointment that held nothing (no mode's
// rule took it) is no cause, whatever switched in that minute.
bool HeldAppointmentEnds(const em::JournalEntry& apply) {
  std::optional<em::JournalEntry> previous =
      LastEntryLike(kApply, {.before = apply.seq, .notBy = kOperator});
  if (!previous) {
    return false;
  }
  const FileTime minute = MinuteOf(apply.time);
  const FileTime started = MinuteOf(previous->time);
  // Only what began in that minute: the look stays one minute long however
  // long ago the switch before came.
  std::optional<std::vector<Occurrence>> list = ListOccurrences(started, started + kMinute);
  return list && std::any_of(list->begin(), list->end(), [&](const Occurrence& occurrence) {
           return !occurrence.allDay && MinuteOf(occurrence.end) == minute &&
                  MinuteOf(occurrence.start) == started;
         });
}

kiv::Hold HoldBefore(kiv::Trigger trigger, kiv::Hold after, const em::JournalEntry& apply) {
  if (trigger == kiv::Trigger::LockScreen && after != kiv::Hold::Lock) {
    return kiv::Hold::Lock;  // the lock screen stopped by hand
  }
  if (trigger == kiv::Trigger::ByHand || trigger == kiv::Trigger::LockScreen) {
    return kiv::Hold::Free;
  }
  if (LockEnded(apply)) {
    return kiv::Hold::Lock;
  }
  if (trigger == kiv::Trigger::Scheduled && after != kiv::Hold::Calendar &&
      HeldAppointmentEnds(apply)) {
    return kiv::Hold::Calendar;
  }
  return kiv::Hold::Free;
}

LastApply ApplyOf(const em::JournalEntry& apply) {
  Starter starter = StarterOf(apply).value_or(Starter{});
  kiv::Trigger trigger = kiv::TriggerOf(starter.module, Words(starter.commandLine));
  if (AfterCallEnd(apply)) {
    trigger = kiv::Trigger::CallEnd;
  } else if (AfterCellReport(apply, starter.journalSeq)) {
    trigger = kiv::Trigger::Cell;
  }
  return {apply.time, trigger, starter.module, starter.commandLine};
}

// The newest `count` first entries of mode applications, newest first.
std::vector<em::JournalEntry> LastApplyEntries(size_t count) {
  std::vector<em::JournalEntry> entries;
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  if (!db) {
    return entries;
  }
  em::Statement row = db->Prepare(
      "SELECT seq, time, pid, process, service, line FROM journal "
      "WHERE line LIKE ?1 AND process <> ?3 ORDER BY seq DESC LIMIT ?2");
  row.Bind(1, kApply).Bind(2, static_cast<int64_t>(count)).Bind(3, kOperator);
  while (row.Next()) {
    entries.push_back({row.Int(0), static_cast<FileTime>(row.Int(1)), row.Int(2), row.Text(3),
                       row.Text(4), row.Text(5)});
  }
  return entries;
}

}  // namespace

std::optional<LastApply> FindLastApply() {
  std::vector<em::JournalEntry> apply = LastApplyEntries(1);
  return apply.empty() ? std::nullopt : std::optional(ApplyOf(apply.front()));
}

std::vector<SwitchRecord> FindSwitches(size_t count) {
  std::vector<SwitchRecord> records;
  kiv::Hold after = kiv::ReadSwitchState(kProgramFolder).holdKind();
  for (const em::JournalEntry& entry : LastApplyEntries(count)) {
    const LastApply apply = ApplyOf(entry);
    const kiv::Hold before = HoldBefore(apply.trigger, after, entry);
    records.push_back(
        {entry.seq, entry.pid, apply, kiv::CauseOfSwitch(apply.trigger, before, after)});
    after = before;
  }
  std::reverse(records.begin(), records.end());
  return records;
}

std::optional<LastSwitch> FindLastSwitch() {
  std::vector<SwitchRecord> last = FindSwitches(1);
  if (last.empty()) {
    return std::nullopt;
  }
  const SwitchRecord& record = last.front();
  return LastSwitch{record.apply.at, record.cause, record.apply.program, record.apply.commandLine};
}

}  // namespace emulator
