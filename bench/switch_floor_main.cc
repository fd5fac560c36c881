// The floor of a switch: the rows a real switch writes, written as fast as
// SQLite can write them (prepared statements, one transaction) by a process
// that does nothing else. The rows are taken from a real run at bench time:
//   switch_floor snapshot BEFORE.db       a copy of the device's database
//   (run the switch)
//   switch_floor capture BEFORE.db ROWS   what the switch added or changed
//   switch_floor ROWS                     writes those rows again, and ends
//   switch_floor --with-saves ROWS        the same, between the synced writes
//                                         a switch makes: its record in place
//                                         before, the global file's save
//                                         after, and the record emptied
// The device is the folder KIV_DEVICE, as for every device program.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kBusyTimeoutMs = 5000;

struct Db {
  sqlite3* db = nullptr;
  Db() = default;
  Db(const Db&) = delete;
  ~Db() { sqlite3_close_v2(db); }
};

struct Stmt {
  sqlite3_stmt* stmt = nullptr;
  Stmt(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      std::cerr << "switch_floor: " << sqlite3_errmsg(db) << " in " << sql << "\n";
      std::exit(1);
    }
  }
  Stmt(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(stmt); }
  bool Row() { return sqlite3_step(stmt) == SQLITE_ROW; }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
  }
};

// The connection as the device's programs open it.
void OpenDevice(Db& db) {
  const char* root = std::getenv("KIV_DEVICE");
  if (root == nullptr) {
    std::cerr << "switch_floor: set KIV_DEVICE\n";
    std::exit(1);
  }
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  std::string file = std::string(root) + "/device.db";
  if (sqlite3_open_v2(file.c_str(), &db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::cerr << "switch_floor: cannot open " << file << "\n";
    std::exit(1);
  }
  sqlite3_busy_timeout(db.db, kBusyTimeoutMs);
  sqlite3_exec(db.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::cerr << "switch_floor: " << sqlite3_errmsg(db) << " in " << sql << "\n";
    std::exit(1);
  }
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

std::string Literal(const char* text) {
  char* quoted = sqlite3_mprintf("%Q", text);
  std::string literal = quoted;
  sqlite3_free(quoted);
  return literal;
}

std::string Hex(const void* data, int size) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < size; ++i) {
    unsigned byte = static_cast<const unsigned char*>(data)[i];
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

int Nibble(char digit) {
  return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

std::string Unhex(std::string_view hex) {
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(Nibble(hex[2 * i]) << 4 | Nibble(hex[2 * i + 1]));
  }
  return bytes;
}

// One value as a word: n (NULL), i42, f1.5, tHEX (text), bHEX (blob).
std::string Encode(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return "i" + std::to_string(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return "f" + std::to_string(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
      return "t" + Hex(sqlite3_column_text(stmt, column), sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
      return "b" + Hex(sqlite3_column_blob(stmt, column), sqlite3_column_bytes(stmt, column));
    default:
      return "n";
  }
}

void Bind(sqlite3_stmt* stmt, int index, std::string_view word) {
  std::string_view rest = word.substr(1);
  switch (word[0]) {
    case 'i': {
      int64_t value = 0;
      std::from_chars(rest.data(), rest.data() + rest.size(), value);
      sqlite3_bind_int64(stmt, index, value);
      break;
    }
    case 'f':
      sqlite3_bind_double(stmt, index, std::stod(std::string(rest)));
      break;
    case 't': {
      std::string text = Unhex(rest);
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case 'b': {
      std::string blob = Unhex(rest);
      sqlite3_bind_blob(stmt, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      break;
    }
    default:
      sqlite3_bind_null(stmt, index);
  }
}

struct Table {
  std::string name;
  std::vector<std::string> columns;
  int rowidColumn = -1;  // the INTEGER PRIMARY KEY, if any
};

std::vector<Table> Tables(sqlite3* db) {
  std::vector<Table> tables;
  Stmt list(db,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
            "ORDER BY name");
  while (list.Row()) {
    Table table{list.Text(0), {}, -1};
    Stmt info(db, "PRAGMA table_info(" + Quoted(table.name) + ")");
    int keys = 0;
    int keyColumn = -1;
    while (info.Row()) {
      if (sqlite3_column_int(info.stmt, 5) > 0) {
        ++keys;
        keyColumn = static_cast<int>(table.columns.size());
      }
      if (sqlite3_column_int(info.stmt, 5) > 0 && info.Text(2) == "INTEGER") {
        table.rowidColumn = keyColumn;
      }
      table.columns.push_back(info.Text(1));
    }
    if (keys != 1) {
      table.rowidColumn = -1;
    }
    tables.push_back(table);
  }
  return tables;
}

std::string ColumnList(const Table& table) {
  std::string list;
  for (const std::string& column : table.columns) {
    list += (list.empty() ? "" : ", ") + Quoted(column);
  }
  return list;
}

void WriteRow(std::ostream& out, const Table& table, sqlite3_stmt* row, bool isNew) {
  out << table.name << (isNew ? " new" : " set");
  for (size_t i = 0; i < table.columns.size(); ++i) {
    bool dropId = isNew && static_cast<int>(i) == table.rowidColumn;
    out << " " << (dropId ? std::string("n") : Encode(row, static_cast<int>(i)));
  }
  out << "\n";
}

// Rows of the device that the snapshot lacks or holds otherwise. A row with
// a row id the snapshot lacks is new, and is written as a new row (without
// its id, as an appended journal row is); any other is written over its key.
void CaptureChanges(sqlite3* db, const Table& table, std::ostream& out) {
  std::string columns = ColumnList(table);
  std::string name = Quoted(table.name);
  Stmt rows(db, "SELECT " + columns + " FROM main." + name + " EXCEPT SELECT " + columns +
                    " FROM before." + name);
  int added = 0;
  int updated = 0;
  while (rows.Row()) {
    bool isNew = false;
    if (table.rowidColumn >= 0) {
      Stmt known(db, "SELECT 1 FROM before." + name + " WHERE " +
                         Quoted(table.columns[table.rowidColumn]) + " = ?");
      sqlite3_bind_value(known.stmt, 1, sqlite3_column_value(rows.stmt, table.rowidColumn));
      isNew = !known.Row();
    }
    WriteRow(out, table, rows.stmt, isNew);
    ++(isNew ? added : updated);
  }
  Stmt gone(db, "SELECT count(*) FROM (SELECT " + columns + " FROM before." + name +
                    " EXCEPT SELECT " + columns + " FROM main." + name + ")");
  int deleted = gone.Row() ? sqlite3_column_int(gone.stmt, 0) - updated : 0;
  if (added + updated + deleted > 0) {
    std::cout << table.name << ": " << added << " new, " << updated << " changed, " << deleted
              << " deleted\n";
  }
}

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The registry value a journaled "RegSetValue ROOT KEY NAME TYPE DATA"
// names (key and name may hold spaces: each split is tried); 0 for none.
int64_t ValueOf(sqlite3* db, const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  size_t type = 3;
  while (type < words.size() && words[type].rfind("REG_", 0) != 0) {
    ++type;
  }
  if (type >= words.size()) {
    return 0;
  }
  int64_t root = words[1] == "HKCU" ? 1 : words[1] == "HKLM" ? 2 : 0;
  Stmt child(db, "SELECT id FROM reg_key WHERE parent = ? AND lname = ?");
  Stmt value(db, "SELECT id FROM reg_value WHERE key = ? AND lname = ?");
  for (size_t nameStart = 3; nameStart < type; ++nameStart) {
    std::string path;
    for (size_t i = 2; i < nameStart; ++i) {
      path += (i == 2 ? "" : " ") + words[i];
    }
    std::string name;
    for (size_t i = nameStart; i < type; ++i) {
      name += (i == nameStart ? "" : " ") + words[i];
    }
    int64_t key = root;
    std::istringstream components(path);
    for (std::string component; key != 0 && std::getline(components, component, '\\');) {
      if (component.empty()) {
        continue;
      }
      sqlite3_reset(child.stmt);
      sqlite3_bind_int64(child.stmt, 1, key);
      std::string lname = Lower(component);
      sqlite3_bind_text(child.stmt, 2, lname.c_str(), -1, SQLITE_TRANSIENT);
      key = child.Row() ? sqlite3_column_int64(child.stmt, 0) : 0;
    }
    sqlite3_reset(value.stmt);
    sqlite3_bind_int64(value.stmt, 1, key);
    std::string lname = Lower(name);
    sqlite3_bind_text(value.stmt, 2, lname.c_str(), -1, SQLITE_TRANSIENT);
    if (key != 0 && value.Row()) {
      return sqlite3_column_int64(value.stmt, 0);
    }
  }
  return 0;
}

// A registry value written with the same data again is no change, but it is
// a write: each one the switch journaled is written again.
void CaptureRegistryWrites(sqlite3* db, const Table& values, std::ostream& out) {
  Stmt lines(db,
             "SELECT line FROM main.journal WHERE seq > (SELECT coalesce(max(seq), 0) FROM "
             "before.journal) AND line LIKE 'RegSetValue %' ORDER BY seq");
  Stmt row(db, "SELECT " + ColumnList(values) + " FROM main.reg_value WHERE id = ?");
  int written = 0;
  while (lines.Row()) {
    if (int64_t id = ValueOf(db, lines.Text(0)); id != 0) {
      sqlite3_reset(row.stmt);
      sqlite3_bind_int64(row.stmt, 1, id);
      if (row.Row()) {
        WriteRow(out, values, row.stmt, false);
        ++written;
      }
    }
  }
  std::cout << "reg_value: " << written << " written (journaled RegSetValue)\n";
}

int Capture(const char* before, const char* rowsFile) {
  Db db;
  OpenDevice(db);
  Exec(db.db, "ATTACH " + Literal(before) + " AS before");
  std::ofstream out(rowsFile);
  for (const Table& table : Tables(db.db)) {
    out << "columns " << table.name;
    for (const std::string& column : table.columns) {
      out << " " << column;
    }
    out << "\n";
    if (table.name == "reg_value") {
      CaptureRegistryWrites(db.db, table, out);
    } else {
      CaptureChanges(db.db, table, out);
    }
  }
  return out ? 0 : 1;
}

int Snapshot(const char* file) {
  Db db;
  OpenDevice(db);
  Exec(db.db, "VACUUM INTO " + Literal(file));
  return 0;
}

struct Row {
  std::string_view table;
  std::vector<std::string_view> values;
};

// The rows file: a line "columns TABLE COLUMN..." before the rows of each
// table, then a line "TABLE new|set VALUE..." a row. Read in one piece and
// split in place, as a program's own constants would cost nothing to read.
struct Rows {
  std::string text;
  std::vector<Table> tables;
  std::vector<Row> rows;
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    size_t end = std::min(text.find(separator), text.size());
    if (end > 0) {
      parts.push_back(text.substr(0, end));
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return parts;
}

void ReadRows(const char* rowsFile, Rows& rows) {
  // One read, not a character at a time: the floor is the writes.
  std::ifstream in(rowsFile, std::ios::binary);
  std::error_code error;
  rows.text.resize(std::filesystem::file_size(rowsFile, error));
  in.read(rows.text.data(), static_cast<std::streamsize>(rows.text.size()));
  rows.text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  for (std::string_view line : Split(rows.text, '\n')) {
    std::vector<std::string_view> words = Split(line, ' ');
    if (words.size() < 2) {
      continue;
    }
    std::vector<std::string_view> rest(words.begin() + 2, words.end());
    if (words[0] == "columns") {
      rows.tables.push_back({std::string(words[1]), {rest.begin(), rest.end()}, -1});
    } else {
      rows.rows.push_back({words[0], rest});
    }
  }
}

// An upsert of every column: a new row when its key is free, else over it.
std::string UpsertSql(const Table& table) {
  std::string marks;
  std::string updates;
  for (const std::string& column : table.columns) {
    marks += marks.empty() ? "?" : ", ?";
    updates += (updates.empty() ? "" : ", ") + Quoted(column) + " = excluded." + Quoted(column);
  }
  return "INSERT INTO " + Quoted(table.name) + "(" + ColumnList(table) + ") VALUES (" + marks +
         ") ON CONFLICT DO UPDATE SET " + updates;
}

// A save as the device makes one where nothing may be lost: a temporary
// file beside the target, synced, renamed over it, and the folder synced.
bool SyncedSave(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path temp = target.string() + ".floortmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
  ::close(fd);
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && folder >= 0 && ::fsync(folder) == 0;
  if (folder >= 0) {
    ::close(folder);
  }
  return ok;
}

// The switch's record, written in place and synced once; emptied after.
bool RecordInPlace(const std::filesystem::path& record, std::string_view bytes) {
  int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
            ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fdatasync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Nothing but the writes: no look at the schema, each statement prepared
// once.
int Replay(const char* rowsFile, bool withSaves) {
  const std::filesystem::path data =
      std::filesystem::path(std::getenv("KIV_DEVICE") ? std::getenv("KIV_DEVICE") : "") / "fs" /
      "Program Files" / "Kivanta";
  const std::filesystem::path record = data / "KivSwitch.txt";
  const std::filesystem::path global = data / "KivModes" / "KivPhone.txt";
  const std::string globalText = withSaves ? FileText(global) : std::string();
  if (withSaves &&
      !RecordInPlace(record, "<SwitchTo : 3>\r\n<Writes : >\r\n<HeldByCall : 0>\r\n")) {
    std::cerr << "switch_floor: cannot save " << record << "\n";
    return 1;
  }
  Rows rows;
  ReadRows(rowsFile, rows);
  Db db;
  OpenDevice(db);
  std::map<std::string, std::unique_ptr<Stmt>, std::less<>> upserts;
  for (const Table& table : rows.tables) {
    for (const Row& row : rows.rows) {
      if (row.table == table.name && !upserts.contains(table.name)) {
        upserts[table.name] = std::make_unique<Stmt>(db.db, UpsertSql(table));
      }
    }
  }
  Exec(db.db, "BEGIN IMMEDIATE");
  int status = 0;
  for (const Row& row : rows.rows) {
    auto found = upserts.find(row.table);
    if (found == upserts.end()) {
      std::cerr << "switch_floor: no table " << row.table << "\n";
      return 1;
    }
    sqlite3_stmt* stmt = found->second->stmt;
    for (size_t i = 0; i < row.values.size(); ++i) {
      Bind(stmt, static_cast<int>(i) + 1, row.values[i]);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      std::cerr << "switch_floor: " << sqlite3_errmsg(db.db) << " in " << row.table << "\n";
      status = 1;
    }
    sqlite3_reset(stmt);
  }
  Exec(db.db, "COMMIT");
  if (withSaves && (!SyncedSave(global, globalText) || ::truncate(record.c_str(), 0) != 0)) {
    std::cerr << "switch_floor: cannot save " << global << "\n";
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "snapshot" && argc == 3) {
    return Snapshot(argv[2]);
  }
  if (command == "capture" && argc == 4) {
    return Capture(argv[2], argv[3]);
  }
  if (argc == 2 && command != "snapshot" && command != "capture") {
    return Replay(argv[1], false);
  }
  if (argc == 3 && command == "--with-saves") {
    return Replay(argv[2], true);
  }
  std::cerr << "usage: switch_floor snapshot BEFORE.db | capture BEFORE.db ROWS | "
               "[--with-saves] ROWS\n";
  return 2;
}
