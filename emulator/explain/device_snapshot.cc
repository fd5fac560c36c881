#include "emulator/explain/device_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/emulated/storage/device_db.h"

namespace emulator {

namespace {

namespace em = platform::emulated;

struct SchemaEntry {
  std::string type;
  std::string name;
  std::string sql;
};

// Tables first, so that their rows go in before the indexes are built.
std::vector<SchemaEntry> Schema(const em::DbSession& db) {
  em::Statement query = db.Prepare(
      "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL "
      "AND name NOT LIKE 'sqlite_%' ORDER BY type = 'index', rowid");
  std::vector<SchemaEntry> entries;
  while (query.Next()) {
    entries.push_back({query.Text(0), query.Text(1), query.Text(2)});
  }
  return entries;
}

// The statement that makes the entry in the copy: its stored text names no
// database ("CREATE TABLE name(...", "CREATE INDEX name ON ..."), so the
// copy's goes before the name.
std::string InCopy(const SchemaEntry& entry) {
  for (std::string_view prefix : {"CREATE TABLE ", "CREATE INDEX ", "CREATE UNIQUE INDEX "}) {
    if (entry.sql.starts_with(prefix)) {
      return std::string(prefix) + "copy." + entry.sql.substr(prefix.size());
    }
  }
  throw std::runtime_error("cannot copy the device's " + entry.type + " " + entry.name);
}

std::string RowsOf(const std::string& table) {
  const std::string from = " FROM main.\"" + table + "\"";
  if (table == "journal") {
    return "SELECT *" + from + " WHERE seq = (SELECT max(seq) FROM main.journal)";
  }
  if (table == "process") {
    return "SELECT *" + from + " WHERE state <> 'ended'";
  }
  return "SELECT *" + from;
}

void Run(const em::DbSession& db, const std::string& sql) {
  if (!db.Exec(sql.c_str())) {
    throw std::runtime_error("cannot copy the device's database");
  }
}

void CopyInto(const em::DbSession& db) {
  // A copy that is thrown away needs no journal of its own on disk.
  Run(db, "PRAGMA copy.page_size = 1024; PRAGMA copy.journal_mode = MEMORY");
  // One read of the device for all: a snapshot, whatever its processes
  // write meanwhile, without holding its write lock.
  Run(db, "BEGIN");
  try {
    for (const SchemaEntry& entry : Schema(db)) {
      Run(db, InCopy(entry));
      if (entry.type == "table") {
        Run(db, "INSERT INTO copy.\"" + entry.name + "\" " + RowsOf(entry.name));
      }
    }
    Run(db,
        "DELETE FROM copy.sqlite_sequence; "
        "INSERT INTO copy.sqlite_sequence SELECT * FROM main.sqlite_sequence");
    Run(db, "COMMIT");
  } catch (...) {
    db.Exec("ROLLBACK");
    throw;
  }
}

}  // namespace

void SnapshotDeviceDb(const std::filesystem::path& file) {
  // The device's connection creates no files; an empty one is an empty
  // database to it.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("cannot make " + file.string());
  }
  ::close(fd);
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  if (!db || !db->Prepare("ATTACH ? AS copy").Bind(1, file.string()).Run()) {
    throw std::runtime_error("cannot copy the device's database");
  }
  try {
    CopyInto(*db);
  } catch (...) {
    db->Exec("DETACH copy");
    throw;
  }
  db->Exec("DETACH copy");
}

}  // namespace emulator
