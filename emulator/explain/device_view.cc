/*
 * Turns the device's stores (windows, states, journal, wake-ups, radio, calendar, contacts, clock,
 * registry) into JSON values that JsonText writes out as text. The builders share no state with
 * each other: a call reads the stores afresh and returns a value of its own. Stored control and
 * paint texts are parsed leniently and checked for their type before use, so a bad one costs its
 * own detail and not the whole answer. Journal and calendar pages hand back the number from which
 * the caller asks on. The registry goes through a recursive walk that passes its values to a
 * visitor.
 */
#include "emulator/explain/device_view.h"
#include "emulator/base/ascii_text.h"

#include <cctype>
#include <map>

#include "common/text.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/storage/registry_text.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/emulated/toolkit/ui_store.h"
#include "platform/registry.h"

namespace emulator {

namespace {

using platform::Hwnd;
using platform::WideToMultiByte;
namespace em = platform::emulated;

// The four numbers are edges, not a size: a window 100 wide and 50 high at (10, 20) gives [10, 20,
// 110, 70].
Json RectJson(const platform::Rect& rect) {
  return Json::array({rect.left, rect.top, rect.right, rect.bottom});
}

// With exceptions off, malformed text gives a discarded value, which is neither object nor array.
// Callers must test the type before they use the result.
Json Parsed(const std::string& text) {
  return Json::parse(text, nullptr, false);
}

// A window's children that are visible, with their own children.
Json Controls(Hwnd parent, const std::map<Hwnd, std::string>& stored) {
  Json controls = Json::array();
  for (Hwnd child : em::ChildWindows(parent)) {
    std::optional<em::WindowRow> row = em::ReadWindowRow(child);
    // A row can be missing although its handle was just listed. A hidden child is left out with
    // everything below it, since the recursion never reaches its children.
    if (!row || !row->visible) {
      continue;
    }
    Json control;
    auto found = stored.find(child);
    if (found != stored.end()) {
      control = Parsed(found->second);
    }
    // This catches both a child with no stored JSON (control is still null) and one whose text did
    // not parse to an object. Either way the window row gives a plain description instead.
    if (!control.is_object()) {
      control = Json{{"hwnd", static_cast<uint32_t>(child)},
                     {"class", WideToMultiByte(row->className)},
                     {"text", WideToMultiByte(row->title)},
                     {"style", row->style},
                     {"rect", RectJson(platform::GetScreenRect(child))}};
    }
    // Set last, so the live child windows replace any "children" the stored text had. The
    // recursion passes the same map down, so the stored texts are read once per screen.
    control["children"] = Controls(child, stored);
    controls.push_back(std::move(control));
  }
  return controls;
}

// Cuts "YYYY-MM-DD HH:MM:SS" after the minutes: 16 characters are left.
std::string Minutes(platform::FileTime time) {
  return em::FormatDeviceTime(time).substr(0, 16);
}

}  // namespace

// The default error handler throws on invalid UTF-8; replace puts U+FFFD in its place, so odd
// bytes in a title or journal line cannot stop the output. Other non-ASCII text stays as UTF-8,
// and a negative indent gives a single line.
std::string JsonText(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json ScreenJson() {
  std::map<Hwnd, std::string> stored = em::ReadStoredControlJson();
  std::map<Hwnd, std::string> painted = em::ReadStoredDisplayJson();
  Json windows = Json::array();
  for (Hwnd hwnd : platform::EnumTopLevelWindows()) {
    std::optional<em::WindowRow> row = em::ReadWindowRow(hwnd);
    if (!row || !row->visible) {
      continue;
    }
    Json paint = Json::array();
    // A window without a stored display list keeps the empty array. A text that parses to
    // something else is turned back into one below, so "paint" is an array in every case.
    if (auto list = painted.find(hwnd); list != painted.end()) {
      paint = Parsed(list->second);
    }
    windows.push_back(Json{{"hwnd", static_cast<uint32_t>(hwnd)},
                           {"class", WideToMultiByte(row->className)},
                           {"title", WideToMultiByte(row->title)},
                           {"style", row->style},
                           {"rect", RectJson(row->rect)},
                           {"disabled", (row->style & platform::WS_DISABLED) != 0},
                           {"paint", paint.is_array() ? paint : Json::array()},
                           {"controls", Controls(hwnd, stored)}});
  }
  return Json{{"width", em::ReadMetaNumber("screen_width", 240)},
              {"height", em::ReadMetaNumber("screen_height", 320)},
              {"dpi", em::ReadMetaNumber("screen_dpi", 96)},
              {"sip", em::ReadMeta("state.sip").value_or("") == "raised"},
              {"windows", windows}};
}

Json StatesJson() {
  Json states = Json::object();
  std::optional<em::DbSession> db = em::OpenDeviceDb();
  if (!db) {
    return states;
  }
  // In LIKE an underscore matches any one character, so it is escaped to mean itself in the screen
  // names.
  em::Statement rows = db->Prepare(
      "SELECT name, value FROM meta WHERE name LIKE 'state.%' OR name LIKE 'screen\\_%' "
      "ESCAPE '\\' ORDER BY name");
  while (rows.Next()) {
    std::string name = rows.Text(0);
    // Only the state names lose their prefix: "state.sip" becomes "sip", while "screen_width"
    // stays whole.
    if (name.starts_with("state.")) {
      name.erase(0, 6);
    }
    // The password's digest is a secret, even hashed.
    states[name] = name.ends_with(".digest") ? "***" : rows.Text(1);
  }
  return states;
}

Json JournalJson(const JournalFilter& filter) {
  std::string call = AsciiLower(filter.call);
  std::string process = AsciiLower(filter.process);
  Json entries = Json::array();
  // Starts at the caller's own number, so a read that finds nothing new gives that number back.
  int64_t last = filter.since;
  for (const em::JournalEntry& entry : em::ReadJournal(filter.since)) {
    // Stopping here, not skipping, relies on ReadJournal giving entries in ascending order.
    if (filter.before > 0 && entry.seq >= filter.before) {
      break;
    }
    // Moves on before the filters are tried, so a caller that polls with since = last does not
    // read rejected entries again. With since 10 and entries 11 to 15 that all fail the filter,
    // the answer is last 15 and no entries.
    last = entry.seq;
    if (!call.empty() && !AsciiLower(entry.line).starts_with(call)) {
      continue;
    }
    if (!process.empty() && AsciiLower(entry.process) != process) {
      continue;
    }
    entries.push_back(Json{{"seq", entry.seq},
                           {"time", em::FormatDeviceTime(entry.time)},
                           {"pid", entry.pid},
                           {"process", entry.process},
                           {"service", entry.service},
                           {"line", entry.line}});
  }
  // The limit counts entries that passed the filters, so it can only be applied after the loop.
  // With limit 2 and five matches, the oldest three go and "older" is true.
  bool older = filter.limit > 0 && entries.size() > filter.limit;
  if (older) {
    entries.erase(entries.begin(), entries.end() - static_cast<ptrdiff_t>(filter.limit));
  }
  // Entries cut for the limit come with before = the first one's number.
  Json first = entries.empty() ? Json(nullptr) : entries.front()["seq"];
  return Json{{"last", last}, {"entries", entries}, {"first", first}, {"older", older}};
}

Json WakeupsJson() {
  Json wakeups = Json::array();
  for (const em::RunAtTimeRequest& request : em::PendingRunAtTime()) {
    wakeups.push_back(Json{{"path", WideToMultiByte(request.path)},
                           {"time", em::FormatDeviceTime(request.time)}});
  }
  return wakeups;
}

Json RadioStateJson() {
  // Stays null when there is no serving cell, so a reader can tell that from a cell with numbers.
  Json cell = nullptr;
  if (std::optional<em::ServingCell> serving = em::CurrentServingCell()) {
    cell = Json{{"lac", serving->lac}, {"cellId", serving->cellId}};
  }
  return Json{{"call", em::CallStateName(em::CurrentCallState())},
              {"caller", em::ReadMeta(em::kMetaCaller).value_or("")},
              {"rings", em::ReadMetaNumber(em::kMetaRings, 0)},
              {"cell", cell},
              {"cellReporting", em::ReadMeta(em::kMetaCellReporting).value_or("off")},
              {"equipment", em::EquipmentState()},
              {"clients", em::DescribeClients()}};
}

namespace {

// An imported event is one entry, however many occurrences it has: its
// first, how many, and the file it came from.
bool JoinSeries(Json& list, std::map<std::u16string, size_t>& byUid,
                const em::StoredAppointment& stored) {
  const em::Appointment& a = stored.appointment;
  // Appointments without a uid belong to no series; joining them would merge unrelated ones into
  // one entry.
  if (a.uid.empty()) {
    return false;
  }
  // Notes the index the entry will have once appended. After false the caller must therefore
  // append this appointment to the list before the next call, or later occurrences would be
  // counted on the wrong entry.
  auto [it, added] = byUid.emplace(a.uid, list.size());
  if (added) {
    return false;
  }
  Json& entry = list[it->second];
  entry["occurrences"] = entry["occurrences"].get<int>() + 1;
  entry["lastStart"] = Minutes(a.start);
  return true;
}

Json AppointmentJson(const em::StoredAppointment& stored) {
  const em::Appointment& a = stored.appointment;
  const char* repeat = a.repeat == em::Repeat::Daily    ? "daily"
                       : a.repeat == em::Repeat::Weekly ? "weekly"
                                                        : "none";
  // "occurrences" and "lastStart" describe a series of one here; JoinSeries counts up the first
  // and overwrites the second as more occurrences come. "repeatUntil" keeps only the date, the
  // first 10 characters, and is null without a repeat.
  return Json{
      {"id", stored.oid},
      {"start", Minutes(a.start)},
      {"end", Minutes(a.end)},
      {"busy", a.busyStatus},
      {"allDay", a.allDay},
      {"categories", WideToMultiByte(a.categories)},
      {"repeat", repeat},
      {"repeatUntil",
       a.repeat == em::Repeat::None ? Json(nullptr) : Json(Minutes(a.repeatUntil).substr(0, 10))},
      {"subject", WideToMultiByte(a.subject)},
      {"uid", WideToMultiByte(a.uid)},
      {"source", WideToMultiByte(a.source)},
      {"occurrences", 1},
      {"lastStart", Minutes(a.start)}};
}

}  // namespace

Json CalendarJson() {
  Json list = Json::array();
  std::map<std::u16string, size_t> byUid;
  for (const em::StoredAppointment& stored :
       em::ListAppointments().value_or(std::vector<em::StoredAppointment>{})) {
    // A store that cannot be listed counts as empty, so the result is then an empty array.
    if (!JoinSeries(list, byUid, stored)) {
      list.push_back(AppointmentJson(stored));
    }
  }
  return list;
}

Json CalendarPageJson(int64_t afterId, size_t limit) {
  Json list = Json::array();
  Json next = nullptr;
  std::map<std::u16string, size_t> byUid;
  int64_t last = afterId;
  for (const em::StoredAppointment& stored :
       em::ListAppointments().value_or(std::vector<em::StoredAppointment>{})) {
    if (stored.oid <= afterId) {
      continue;
    }
    if (!JoinSeries(list, byUid, stored)) {
      // Checked only when a new entry is needed, so occurrences of a series already on the page
      // still join a full one, and a page that is exactly full at the end leaves next null. With
      // limit 2 and ids 1 and 2 of one series, then 3 and 4 on their own, the page holds the
      // series and 3, and next is 3.
      if (list.size() == limit) {
        next = last;
        break;
      }
      list.push_back(AppointmentJson(stored));
    }
    // Also moves past joined occurrences, so the next page does not begin with one of them. As a
    // place to go on from, it needs the list in ascending id order.
    last = stored.oid;
  }
  return Json{{"appointments", list}, {"next", next}};
}

Json ContactsJson() {
  Json list = Json::array();
  for (const em::StoredContact& stored :
       em::ListContacts().value_or(std::vector<em::StoredContact>{})) {
    const em::Contact& c = stored.contact;
    list.push_back(Json{{"id", stored.oid},
                        {"first", WideToMultiByte(c.firstName)},
                        {"last", WideToMultiByte(c.lastName)},
                        {"home", WideToMultiByte(c.homeNumber)},
                        {"mobile", WideToMultiByte(c.mobileNumber)},
                        {"business", WideToMultiByte(c.businessNumber)},
                        {"home2", WideToMultiByte(c.home2Number)},
                        {"car", WideToMultiByte(c.carNumber)}});
  }
  return list;
}

Json ClockJson() {
  em::ClockState state = em::GetClockState();
  // While the clock is frozen the offset is reported as 0, whatever the state still holds.
  return Json{{"now", em::FormatDeviceTime(em::DeviceNow())},
              {"frozen", state.frozen},
              {"offsetMs", state.frozen ? 0 : state.offsetMs}};
}

// Both loops count up until the enumeration returns nothing. The key must already be open at path,
// because path is only used to name the values and to build the children's paths.
void WalkRegistry(platform::Hive hive, const platform::RegKey& key, const std::u16string& path,
                  const RegistryVisitor& visit) {
  for (uint32_t i = 0;; ++i) {
    std::optional<platform::RegKey::NamedValue> value = key.EnumValue(i);
    if (!value) {
      break;
    }
    visit(hive, path, *value);
  }
  for (uint32_t i = 0;; ++i) {
    std::optional<std::u16string> name = key.EnumSubKey(i, SIZE_MAX);
    if (!name) {
      break;
    }
    // The root's path is empty, so paths below it begin with a backslash, as in
    // "\ControlPanel\Volume".
    std::u16string childPath = path + u"\\" + *name;
    // A subkey that does not open is left out with its whole branch, and the walk goes on with the
    // next one.
    if (std::optional<platform::RegKey> child = platform::RegKey::Open(hive, childPath)) {
      WalkRegistry(hive, *child, childPath, visit);
    }
  }
}

Json RegistryJson() {
  Json values = Json::array();
  // The root's empty path is shown as a single backslash, so "key" is never blank.
  auto add = [&values](platform::Hive hive, const std::u16string& path,
                       const platform::RegKey::NamedValue& value) {
    values.push_back(Json{{"hive", em::HiveName(hive)},
                          {"key", WideToMultiByte(path.empty() ? u"\\" : path)},
                          {"name", WideToMultiByte(value.name)},
                          {"type", em::TypeName(value.value.type)},
                          {"data", WideToMultiByte(em::ValueText(value.value))}});
  };
  for (platform::Hive hive : {platform::Hive::CurrentUser, platform::Hive::LocalMachine}) {
    if (std::optional<platform::RegKey> key = platform::RegKey::Open(hive, u"")) {
      WalkRegistry(hive, *key, u"", add);
    }
  }
  return values;
}

// Keeps the order of the changes as given.
Json ModeChangesJson(const std::vector<ModeChange>& changes) {
  Json list = Json::array();
  for (const ModeChange& change : changes) {
    list.push_back(Json{{"time", em::FormatDeviceTime(change.at)},
                        {"from", WideToMultiByte(change.from)},
                        {"to", WideToMultiByte(change.to)},
                        {"cause", change.cause},
                        {"toMode", WideToMultiByte(change.toMode)}});
  }
  return list;
}

}  // namespace emulator
