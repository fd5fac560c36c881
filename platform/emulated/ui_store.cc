/*
 * Keeps two texts per window in the device database, a control description and a display list, so
 * that another process can read them. Writers and readers both go through OpenUiDb, which makes
 * sure the tables exist, and then run one statement by way of Write or ReadAll. Display lists are
 * turned into text before they are stored. A database that does not open makes writes do nothing
 * and reads come back empty, with no error reported.
 */
#include "platform/emulated/ui_store.h"

#include <cstdio>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/emulated/device_db.h"
#include "platform/emulated/device_root.h"

namespace platform::emulated {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS control_state(hwnd INTEGER PRIMARY KEY, state TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS display_list(hwnd INTEGER PRIMARY KEY, list TEXT NOT NULL);
)sql";

std::optional<DbSession> OpenUiDb() {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return db;
  }
  // Guarded by the session's lock; never destroyed (see the window table).
  static std::filesystem::path& prepared = *new std::filesystem::path;
  std::optional<std::filesystem::path> root = DeviceRoot();
  // The schema runs once per device root, so switching to another root creates the tables there
  // too. A failed Exec leaves the remembered path alone, and the next open tries again.
  if (root && *root != prepared && db->Exec(kSchema)) {
    prepared = *root;
  }
  return db;
}

void Write(const char* sql, Hwnd hwnd, const std::string& text) {
  if (std::optional<DbSession> db = OpenUiDb()) {
    db->Prepare(sql).Bind(1, static_cast<int64_t>(hwnd)).Bind(2, text).Run();
  }
}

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

// ColorRef holds red in the low byte, so Rgb(255, 0, 0) is written as 0x0000FF, not 0xFF0000.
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

void WriteStoredControl(Hwnd hwnd, const std::string& description) {
  // The handle is the primary key, so a new description replaces the window's previous one.
  Write("INSERT OR REPLACE INTO control_state(hwnd, state) VALUES (?, ?)", hwnd, description);
}

void WriteStoredDisplayList(Hwnd hwnd, const std::vector<DisplayItem>& items) {
  Write("INSERT OR REPLACE INTO display_list(hwnd, list) VALUES (?, ?)", hwnd,
        DescribeDisplayList(items));
}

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

std::map<Hwnd, std::string> ReadStoredControls() {
  return ReadAll("SELECT hwnd, state FROM control_state");
}

std::map<Hwnd, std::string> ReadStoredDisplayLists() {
  return ReadAll("SELECT hwnd, list FROM display_list");
}

// Items keep their order in the vector. A red fill of 0,0,240,20 gives "fill 0,0,240,20 0x0000FF"
// and a line feed; an empty list gives an empty string, which is still stored as a row.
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
