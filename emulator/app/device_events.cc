#include "emulator/app/device_events.h"

#include <nlohmann/json.hpp>

#include "emulator/app/device_api.h"
#include "emulator/explain/device_view.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/journal_entries.h"

namespace emulator {

namespace {

namespace fs = std::filesystem;
namespace em = platform::emulated;
using Json = nlohmann::json;

// A running clock moves on by itself; what a person changes is whether it
// runs, its offset, and where a frozen one stands.
std::string ClockPart() {
  Json clock = ClockJson();
  if (!clock["frozen"].get<bool>()) {
    clock.erase("now");
  }
  return JsonText(clock);
}

// What a change of device.db shows: its write-ahead log (or the database)
// written, or the folder as a whole when changes were lost. A reader writes
// neither, only the shared-memory index.
bool DatabaseWritten(const std::set<fs::path>& paths) {
  for (const fs::path& path : paths) {
    std::string name = path.filename().string();
    if (name == "device.db" || name == "device.db-wal" || path.filename().empty()) {
      return true;
    }
  }
  return false;
}

// A writer makes its commit visible (in the shared-memory index, which
// tells no watcher) only after the log writes that woke us: a read at once
// may still see the device before them, and nothing would wake us again.
// Holding the write lock once waits until that commit is whole; it writes
// nothing.
void AwaitCommits() {
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  if (db) {
    em::Transaction wait(*db);
  }
}

}  // namespace

std::map<std::string, std::string> DeviceEvents::ReadParts() {
  return {
      {"screen", JsonText(ScreenJson())},
      {"journal", std::to_string(em::LastJournalSeq())},
      {"registry", JsonText(RegistryJson())},
      {"states", JsonText(StatesJson())},
      {"radio", JsonText(RadioStateJson())},
      {"clock", ClockPart()},
      {"wakeups", JsonText(WakeupsJson())},
      {"calendar", JsonText(CalendarPageJson(0, kPageRows))},
      {"contacts", JsonText(ContactsJson())},
  };
}

void DeviceEvents::PageOpened() {
  std::lock_guard lock(m_mutex);
  if (m_parts.empty()) {
    m_parts = ReadParts();
  }
}

void DeviceEvents::DeviceChanged(const std::set<fs::path>& paths) {
  std::lock_guard lock(m_mutex);
  if (m_screen.OpenPages() == 0) {
    m_parts.clear();  // a page that opens reads the device itself
    return;
  }
  if (!DatabaseWritten(paths)) {
    return;
  }
  // Without what a page was shown (its stream opened meanwhile), all of it
  // is told as changed. The screen and the journal have events of their own.
  AwaitCommits();
  std::map<std::string, std::string> now = ReadParts();
  Json changed = Json::array();
  for (const auto& [part, text] : now) {
    if (m_parts[part] != text && part != "screen" && part != "journal") {
      changed.push_back(part);
    }
  }
  if (now["screen"] != m_parts["screen"]) {
    m_screen.Publish("screen", now["screen"]);
  }
  if (now["journal"] != m_parts["journal"]) {
    m_screen.Publish("journal", JsonText(Json{{"last", std::stoll(now["journal"])}}));
  }
  m_parts = std::move(now);
  if (!changed.empty()) {
    m_screen.Publish("device", JsonText(Json{{"changed", changed}}));
  }
}

void DeviceEvents::FilesChanged(const std::set<fs::path>& paths) {
  Json changed = Json::array();
  for (const fs::path& path : paths) {
    changed.push_back(path.lexically_relative(m_dataFolder).generic_string());
  }
  m_screen.Publish("files", JsonText(Json{{"changed", changed}}));
}

}  // namespace emulator
