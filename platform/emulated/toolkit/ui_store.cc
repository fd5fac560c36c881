/*
 * Keeps control states, display lists and picture bytes in three tables of the device database.
 * Each access opens a session through OpenUiDb, which sees to the tables first; without a
 * database, writes do nothing and reads come back empty. States and lists travel as the JSON of
 * ui_json, one row per window, and a new write replaces the old row. The describing readers fetch
 * that JSON, parse it and turn it into text, leaving out rows that do not parse.
 */
#include "platform/emulated/toolkit/ui_store.h"

#include <cstdio>
#include <mutex>
#include <span>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/toolkit/ui_json.h"

namespace platform::emulated {

namespace {

// The primary keys are what make INSERT OR REPLACE overwrite a window's or picture's earlier row
// instead of adding a second one.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS control_state(hwnd INTEGER PRIMARY KEY, state TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS display_list(hwnd INTEGER PRIMARY KEY, list TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ui_image(source TEXT PRIMARY KEY, bytes BLOB NOT NULL);
)sql";

std::optional<DbSession> OpenUiDb() {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return db;
  }
  // One setup object serves the whole process, while Ensure runs for each session that is opened,
  // before any statement touches the tables.
  static StoreSetup setup(kSchema);
  setup.Ensure(*db);
  return db;
}

// The statement must take the window as its first parameter and the text as its second. The result
// of Run is not reported, so callers do not learn of a failed write.
void Write(const char* sql, Hwnd hwnd, const std::string& text) {
  if (std::optional<DbSession> db = OpenUiDb()) {
    db->Prepare(sql).Bind(1, static_cast<int64_t>(hwnd)).Bind(2, text).Run();
  }
}

// The query must select the window first and the text second; the map then orders the rows by
// handle.
std::map<Hwnd, std::string> ReadAll(const char* sql) {
  std::map<Hwnd, std::string> rows;
  if (std::optional<DbSession> db = OpenUiDb()) {
    Statement query = db->Prepare(sql);
    while (query.Next()) {
      rows[static_cast<Hwnd>(query.Int(0))] = query.Text(1);
    }
  }
  return rows;
}

// Pads to six digits, so 255 becomes 0x0000FF. A 32-bit value needs at most eight digits, which
// with prefix and terminator take 11 of the 16 bytes.
std::string Hex(ColorRef colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", colour);
  return text;
}

std::string RectText(const Rect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

}  // namespace

void WriteStoredControls(const std::vector<ControlSnapshot>& snapshots) {
  // Returning here spares opening the database and starting a transaction for nothing.
  if (snapshots.empty()) {
    return;
  }
  std::optional<DbSession> db = OpenUiDb();
  if (!db) {
    return;
  }
  Transaction transaction(*db);
  for (const ControlSnapshot& snapshot : snapshots) {
    db->Prepare("INSERT OR REPLACE INTO control_state(hwnd, state) VALUES (?, ?)")
        .Bind(1, static_cast<int64_t>(snapshot.hwnd))
        .Bind(2, SnapshotToJson(snapshot))
        .Run();
  }
  transaction.Commit();
}

void WriteStoredDisplayList(Hwnd hwnd, const std::vector<DisplayItem>& items) {
  Write("INSERT OR REPLACE INTO display_list(hwnd, list) VALUES (?, ?)", hwnd,
        DisplayListToJson(items));
}

// Pictures in ui_image stay, as they are keyed by source and not by window.
void EraseStoredWindow(Hwnd hwnd) {
  if (std::optional<DbSession> db = OpenUiDb()) {
    db->Prepare("DELETE FROM control_state WHERE hwnd = ?")
        .Bind(1, static_cast<int64_t>(hwnd))
        .Run();
    db->Prepare("DELETE FROM display_list WHERE hwnd = ?")
        .Bind(1, static_cast<int64_t>(hwnd))
        .Run();
  }
}

std::map<Hwnd, std::string> ReadStoredControlJson() {
  return ReadAll("SELECT hwnd, state FROM control_state");
}

std::map<Hwnd, std::string> ReadStoredDisplayJson() {
  return ReadAll("SELECT hwnd, list FROM display_list");
}

std::map<Hwnd, std::string> ReadStoredControls() {
  std::map<Hwnd, std::string> described;
  for (const auto& [hwnd, json] : ReadStoredControlJson()) {
    if (std::optional<ControlSnapshot> snapshot = SnapshotFromJson(json)) {
      described[hwnd] = DescribeSnapshot(*snapshot);
    }
  }
  return described;
}

std::map<Hwnd, std::string> ReadStoredDisplayLists() {
  std::map<Hwnd, std::string> described;
  for (const auto& [hwnd, json] : ReadStoredDisplayJson()) {
    if (std::optional<std::vector<DisplayItem>> items = DisplayListFromJson(json)) {
      described[hwnd] = DescribeDisplayList(*items);
    }
  }
  return described;
}

void StoreImageBytes(std::u16string_view source, const std::vector<uint8_t>& bytes) {
  static std::mutex mutex;
  // Allocated and not freed, so the set is not destroyed at exit while another thread may still
  // call in.
  static std::set<std::u16string>& stored = *new std::set<std::u16string>;
  {
    // The lock covers just the set, so no thread waits on another's database write. A source is
    // marked before its bytes are written; later calls with the same name return at once, even
    // with different bytes.
    std::lock_guard lock(mutex);
    if (!stored.insert(std::u16string(source)).second) {
      return;
    }
  }
  if (std::optional<DbSession> db = OpenUiDb()) {
    db->Prepare("INSERT OR REPLACE INTO ui_image(source, bytes) VALUES (?, ?)")
        .Bind(1, WideToMultiByte(source))
        .Bind(2, std::span<const uint8_t>(bytes))
        .Run();
  }
}

// Gives an empty optional both without a database and for a source that has no row.
std::optional<std::vector<uint8_t>> ReadImageBytes(std::u16string_view source) {
  if (std::optional<DbSession> db = OpenUiDb()) {
    Statement query = db->Prepare("SELECT bytes FROM ui_image WHERE source = ?");
    query.Bind(1, WideToMultiByte(source));
    if (query.Next()) {
      return query.Blob(0);
    }
  }
  return std::nullopt;
}

// A fill from 0,0 to 10,20 in colour 255 reads "fill 0,0,10,20 0x0000FF". For images the first
// rectangle is the item's own, the second the source rectangle, and the name comes last.
std::string DescribeDisplayList(const std::vector<DisplayItem>& items) {
  std::string out;
  for (const DisplayItem& item : items) {
    switch (item.kind) {
      case DisplayItem::Kind::Fill:
        out += "fill " + RectText(item.rect) + " " + Hex(item.colour);
        break;
      case DisplayItem::Kind::Text:
        out += "text " + RectText(item.rect) + " " + Hex(item.colour) + " on " +
               Hex(item.background) + " format " + std::to_string(item.format) + " \"" +
               WideToMultiByte(item.text) + "\"";
        break;
      case DisplayItem::Kind::Image:
        out += "image " + RectText(item.rect) + " from " + RectText(item.source) + " transparent " +
               Hex(item.transparent) + " " + WideToMultiByte(item.text);
        break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace platform::emulated
