/*
 * Appends calls to a journal table in the device database and reads them back by sequence number.
 * Each database function opens its own session and treats a missing database as an empty journal:
 * writes are dropped and reads give nothing. The wide overload converts its text and goes through
 * the narrow one, so one insert serves both.
 */
#include "platform/journal.h"

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/storage/stored_clock.h"

namespace platform {

void Journal(std::string_view service, std::string_view line) {
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  if (!db) {
    return;
  }
  // Never destroyed: threads may still journal while the process exits.
  static const std::string& insert =
      *new std::string("INSERT INTO journal(time, pid, process, service, line) SELECT " +
                       std::string(emulated::kDeviceNowSql) + ", ?2, ?3, ?4, ?5");
  // ?1 does not appear in the text above because kDeviceNowSql uses it: the host time bound here
  // becomes device time inside the insert.
  db->Prepare(insert)
      .Bind(1, static_cast<int64_t>(emulated::HostLocalNow()))
      .Bind(2, static_cast<int64_t>(emulated::CurrentHostPid()))
      .Bind(3, emulated::ProgramName())
      .Bind(4, service)
      .Bind(5, line)
      .Run();
}

void Journal(std::string_view service, std::u16string_view line) {
  Journal(service, WideToMultiByte(line));
}

// Returns a view of the caller's text or of a literal, so the text must outlive the result.
// Secrets of any length give the same three stars.
std::u16string_view JournalValue(std::u16string_view value, Secret secret) {
  return secret == Secret::Yes ? u"***" : value;
}

}  // namespace platform

namespace platform::emulated {

// Both bounds are exclusive: 3 and 6 give entries 4 and 5.
std::vector<JournalEntry> ReadJournal(int64_t sinceSeq, int64_t beforeSeq) {
  std::vector<JournalEntry> entries;
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return entries;
  }
  Statement query = db->Prepare(
      "SELECT seq, time, pid, process, service, line FROM journal WHERE seq > ?1 AND seq < ?2 "
      "ORDER BY seq");
  query.Bind(1, sinceSeq).Bind(2, beforeSeq);
  while (query.Next()) {
    entries.push_back(JournalEntry{query.Int(0), static_cast<FileTime>(query.Int(1)), query.Int(2),
                                   query.Text(3), query.Text(4), query.Text(5)});
  }
  return entries;
}

int64_t LastJournalSeq() {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return 0;
  }
  // max() over no rows is NULL, which coalesce turns into 0.
  Statement query = db->Prepare("SELECT coalesce(max(seq), 0) FROM journal");
  return query.Next() ? query.Int(0) : 0;
}

void ClearJournal() {
  if (std::optional<DbSession> db = OpenDeviceDb()) {
    // SQLite keeps the AUTOINCREMENT counter in sqlite_sequence; without the second delete,
    // numbering would go on from the old entries.
    db->Exec("DELETE FROM journal; DELETE FROM sqlite_sequence WHERE name = 'journal'");
  }
}

}  // namespace platform::emulated
