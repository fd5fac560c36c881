/*
 * Keeps at most one pending start per program path in a table of device.db. CeRunAppAtTime
 * journals a request, checks it, stores or cancels it and then pokes the daemon. On the other
 * side, PendingRunAtTime lists the requests and leaves them in place, while TakeDueRunAtTime and
 * TakeRunAtTime delete the row they take, so that a request is handed out once.
 */
#include "platform/run_at_time.h"

#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"
#include "platform/emulated/ipc/daemon_poke.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"
#include "platform/text.h"

namespace platform {

namespace {

// Paths match case-insensitively on the device, so the key is lower case.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS run_at_time(
  lpath TEXT PRIMARY KEY,
  path TEXT NOT NULL,
  time INTEGER NOT NULL);
)sql";

// The table is created on demand, so the functions here open the database through this one. None
// when there is no database or the setup fails.
std::optional<emulated::DbSession> OpenTable() {
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  static emulated::StoreSetup setup(kSchema);
  if (db && !setup.Ensure(*db)) {
    return std::nullopt;
  }
  return db;
}

// The conversion accepts any numbers; a real date survives a round trip.
bool IsRealDate(const SystemTime& time) {
  if (time.year < 1601 || time.year > 9999) {
    return false;
  }
  // 2026-02-30 comes back as 2026-03-02, and hour 24 as hour 0 of the next day, so both differ
  // from what was given. The weekday is not compared.
  SystemTime back = FileTimeToSystemTime(SystemTimeToFileTime(time));
  return back.year == time.year && back.month == time.month && back.day == time.day &&
         back.hour == time.hour && back.minute == time.minute && back.second == time.second &&
         time.milliseconds >= 0 && time.milliseconds < 1000;
}

bool StoreRequest(std::u16string_view appName, const std::optional<SystemTime>& time) {
  std::optional<emulated::DbSession> db = OpenTable();
  if (!db) {
    return false;
  }
  // The folded key makes a request replace or cancel an earlier one whose path differs in letter
  // case, while the path column keeps the letters as given.
  std::string key = WideToMultiByte(platform::FoldCase(appName));
  if (!time) {
    return db->Prepare("DELETE FROM run_at_time WHERE lpath = ?").Bind(1, key).Run();
  }
  return db->Prepare("INSERT OR REPLACE INTO run_at_time(lpath, path, time) VALUES (?, ?, ?)")
      .Bind(1, key)
      .Bind(2, WideToMultiByte(appName))
      .Bind(3, static_cast<int64_t>(SystemTimeToFileTime(*time)))
      .Run();
}

}  // namespace

bool CeRunAppAtTime(std::u16string_view appName, const std::optional<SystemTime>& time) {
  std::string when = time ? emulated::FormatDeviceTime(SystemTimeToFileTime(*time)) : "cancel";
  if (time && !IsRealDate(*time)) {
    // Without this, the journal would show the date that the impossible one carries over to.
    when = "invalid";
  }
  // Journaled before the checks, so that refused requests leave a line too.
  Journal("runattime", "CeRunAppAtTime " + emulated::JournalWord(appName) + " " + when);
  if (appName.empty() || (time && !IsRealDate(*time))) {
    return false;
  }
  bool stored = StoreRequest(appName, time);
  emulated::PokeDaemon();
  return stored;
}

}  // namespace platform

namespace platform::emulated {

namespace {

// Expects the path and the time as the first two columns; further ones, such as lpath, may follow.
RunAtTimeRequest RowOf(const Statement& row) {
  return {MultiByteToWide(row.Text(0)), static_cast<FileTime>(row.Int(1))};
}

}  // namespace

std::vector<RunAtTimeRequest> PendingRunAtTime() {
  std::vector<RunAtTimeRequest> requests;
  std::optional<DbSession> db = OpenTable();
  if (!db) {
    return requests;
  }
  Statement query = db->Prepare("SELECT path, time FROM run_at_time ORDER BY time, lpath");
  while (query.Next()) {
    requests.push_back(RowOf(query));
  }
  return requests;
}

std::optional<RunAtTimeRequest> TakeDueRunAtTime(FileTime until) {
  std::optional<DbSession> db = OpenTable();
  if (!db) {
    return std::nullopt;
  }
  Transaction transaction(*db);
  Statement query = db->Prepare(
      "SELECT path, time, lpath FROM run_at_time WHERE time <= ? ORDER BY time, lpath LIMIT 1");
  query.Bind(1, static_cast<int64_t>(until));
  if (!query.Next()) {
    return std::nullopt;
  }
  RunAtTimeRequest request = RowOf(query);
  // The request is returned only after both the delete and the commit succeed, so the caller gets
  // none while the row may still be pending.
  if (!db->Prepare("DELETE FROM run_at_time WHERE lpath = ?").Bind(1, query.Text(2)).Run() ||
      !transaction.Commit()) {
    return std::nullopt;
  }
  return request;
}

TakeResult TakeRunAtTime(const RunAtTimeRequest& request) {
  std::optional<DbSession> db = OpenTable();
  if (!db) {
    return TakeResult::Failed;
  }
  // The time is part of the condition: if the program has moved its request from 10:15 to 9:00
  // meanwhile, no row matches 10:15, the new request stays and the result is Changed.
  bool done = db->Prepare("DELETE FROM run_at_time WHERE lpath = ? AND time = ?")
                  .Bind(1, WideToMultiByte(platform::FoldCase(request.path)))
                  .Bind(2, static_cast<int64_t>(request.time))
                  .Run();
  if (!done) {
    return TakeResult::Failed;
  }
  return db->Changes() == 1 ? TakeResult::Taken : TakeResult::Changed;
}

}  // namespace platform::emulated
