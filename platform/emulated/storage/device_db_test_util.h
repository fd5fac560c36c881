// For the tests of the device store and of what commits it: a second
// connection to device.db, as another process of the device has.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace platform::emulated {

class OtherProcess {
 public:
  explicit OtherProcess(const std::filesystem::path& root) {
    sqlite3_open_v2((root / "device.db").c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(m_db, 5000);
  }
  OtherProcess(const OtherProcess&) = delete;
  ~OtherProcess() { sqlite3_close_v2(m_db); }

  bool Exec(const std::string& sql) const {
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The first column of the first row, empty when there is none.
  std::string Text(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
    std::string text;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
      text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return text;
  }

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace platform::emulated
