// CeOpenDatabaseEx and the calendar store of the emulated device. Open
// databases and their notification requests are rows of device.db, so that
// a change made by any process reaches the windows of every other one.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/calendar_db.h"
#include "platform/codepage.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"
#include "platform/text.h"

namespace platform {

namespace {

using emulated::DbSession;
using emulated::Hex;

// AUTOINCREMENT keeps an id from being given out again after its row is deleted, so an oid in a
// message still queued, or a handle held by a CeDatabase, does not come to mean another row. Ids
// start at 1, which leaves 0 free to mean none. In db_open, pid and start_time together name the
// process, since a later process may get the same pid.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS appointment(
  oid INTEGER PRIMARY KEY AUTOINCREMENT,
  subject TEXT NOT NULL DEFAULT '',
  start_time INTEGER NOT NULL DEFAULT 0,
  end_time INTEGER NOT NULL DEFAULT 0,
  all_day INTEGER NOT NULL DEFAULT 0,
  busy_status INTEGER NOT NULL DEFAULT 2,
  categories TEXT NOT NULL DEFAULT '',
  repeat_days INTEGER NOT NULL DEFAULT 0,
  repeat_until INTEGER NOT NULL DEFAULT 0,
  uid TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS contact(
  oid INTEGER PRIMARY KEY AUTOINCREMENT,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  home TEXT NOT NULL DEFAULT '',
  mobile TEXT NOT NULL DEFAULT '',
  business TEXT NOT NULL DEFAULT '',
  home2 TEXT NOT NULL DEFAULT '',
  car TEXT NOT NULL DEFAULT '',
  uid TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS db_open(
  handle INTEGER PRIMARY KEY AUTOINCREMENT,
  database TEXT NOT NULL,
  pid INTEGER NOT NULL,
  start_time INTEGER NOT NULL,
  notify INTEGER NOT NULL,
  request_size INTEGER NOT NULL,
  hwnd INTEGER NOT NULL,
  flags INTEGER NOT NULL,
  heap INTEGER NOT NULL,
  param INTEGER NOT NULL);
)sql";

constexpr const char* kService = "database";

// The tables, and on devices made before appointments and contacts kept
// where they came from, the columns for it.
bool SetUpStore(const DbSession& db) {
  if (!db.Exec(kSchema)) {
    return false;
  }
  // LIMIT 0 reads no row: the query is there to fail when a column is missing, as CREATE TABLE IF
  // NOT EXISTS leaves an older table unchanged. The columns have to come before the indexes below,
  // which name uid.
  if (!db.Prepare("SELECT uid, source FROM appointment LIMIT 0").Run()) {
    db.Exec("ALTER TABLE appointment ADD COLUMN uid TEXT NOT NULL DEFAULT ''");
    db.Exec("ALTER TABLE appointment ADD COLUMN source TEXT NOT NULL DEFAULT ''");
  }
  if (!db.Prepare("SELECT uid FROM contact LIMIT 0").Run()) {
    db.Exec("ALTER TABLE contact ADD COLUMN uid TEXT NOT NULL DEFAULT ''");
  }
  // A re-import looks up every uid of its file.
  return db.Exec(
      "CREATE INDEX IF NOT EXISTS appointment_uid ON appointment(uid);"
      "CREATE INDEX IF NOT EXISTS contact_uid ON contact(uid);");
}

// The tables are reached through here, so that the work of SetUpStore is in place first. A set-up
// that fails gives the same empty result as a database that cannot be opened, and callers need
// just one check.
std::optional<DbSession> OpenCalendarDb() {
  std::optional<DbSession> db = emulated::OpenDeviceDb();
  static emulated::StoreSetup setup(SetUpStore);
  if (db && !setup.Ensure(*db)) {
    return std::nullopt;
  }
  return db;
}

bool IsKnownDatabase(std::u16string_view name) {
  return platform::FoldCase(name) == platform::FoldCase(kAppointmentsDatabase);
}

std::string JournalLine(std::u16string_view name, uint32_t sortProperty, uint32_t flags,
                        const std::optional<CeNotifyRequest>& request) {
  std::string line = "CeOpenDatabaseEx \"" + WideToMultiByte(name) + "\" " +
                     std::to_string(sortProperty) + " " + Hex(flags);
  if (request) {
    line += " " + std::to_string(request->size) + " \"" +
            WideToMultiByte(GetWindowText(request->hwnd, 256)) + "\" " + Hex(request->flags) + " " +
            std::to_string(request->heap) + " " + std::to_string(request->param);
  }
  return line;
}

struct Watcher {
  Hwnd hwnd = Hwnd::None;
  uint32_t param = 0;
};

// Requests on the appointments database; rows of ended processes go.
std::vector<Watcher> CalendarWatchers() {
  std::vector<Watcher> watchers;
  std::optional<DbSession> db = OpenCalendarDb();
  if (!db) {
    return watchers;
  }
  std::vector<int64_t> stale;
  emulated::Statement query = db->Prepare(
      "SELECT handle, pid, start_time, hwnd, param FROM db_open WHERE notify = 1 AND database = ?");
  query.Bind(1, WideToMultiByte(kAppointmentsDatabase));
  while (query.Next()) {
    // A row outlives a process that was killed before Close could run. Comparing the start time as
    // well keeps a new process with the same pid from inheriting the request.
    if (emulated::IsHostProcessAlive(static_cast<int>(query.Int(1)), query.Int(2))) {
      watchers.push_back({static_cast<Hwnd>(query.Int(3)), static_cast<uint32_t>(query.Int(4))});
    } else {
      stale.push_back(query.Int(0));
    }
  }
  // Deleted after the walk, so that the SELECT does not run over a table that changes under it.
  for (int64_t handle : stale) {
    db->Prepare("DELETE FROM db_open WHERE handle = ?").Bind(1, handle).Run();
  }
  return watchers;
}

// Called after the change has been made, since a window may read the store as soon as the message
// arrives. The watcher's own param travels as wParam and the oid as lParam. A post that fails is
// passed over.
void AnnounceChange(int64_t oid) {
  for (const Watcher& watcher : CalendarWatchers()) {
    PostMessage(watcher.hwnd, WM_DBNOTIFICATION, watcher.param, oid);
  }
}

}  // namespace

// The row has one owner: without the reset, the destructor of the moved-from object would delete
// the row that the new owner still counts on.
CeDatabase::CeDatabase(CeDatabase&& other) noexcept : m_handle(other.m_handle) {
  other.m_handle = 0;
}

CeDatabase& CeDatabase::operator=(CeDatabase&& other) noexcept {
  // Assigning an object to itself must not reach Close, which would delete its own row. In other
  // cases the row held so far has to go first, or no object would be left to delete it.
  if (this != &other) {
    Close();
    m_handle = other.m_handle;
    other.m_handle = 0;
  }
  return *this;
}

CeDatabase::~CeDatabase() {
  Close();
}

// Deleting the row is what ends the notifications, as CalendarWatchers no longer finds it. Handle
// 0 makes a second call, or the destructor after a move, do nothing. When the database cannot be
// opened the handle is dropped all the same, and a request stays until CalendarWatchers sees that
// the process has ended.
void CeDatabase::Close() {
  if (m_handle == 0) {
    return;
  }
  if (std::optional<DbSession> db = OpenCalendarDb()) {
    db->Prepare("DELETE FROM db_open WHERE handle = ?").Bind(1, m_handle).Run();
  }
  m_handle = 0;
}

std::optional<CeDatabase> CeOpenDatabaseEx(std::u16string_view name, uint32_t sortProperty,
                                           uint32_t flags,
                                           const std::optional<CeNotifyRequest>& request) {
  Journal(kService, JournalLine(name, sortProperty, flags, request));
  if (!IsKnownDatabase(name) || !emulated::PocketOutlookAvailable()) {
    return std::nullopt;
  }
  std::optional<DbSession> db = OpenCalendarDb();
  if (!db) {
    return std::nullopt;
  }
  // Without a request the row still needs values for its NOT NULL columns. The defaults fill them,
  // and notify = 0 keeps CalendarWatchers from using them.
  CeNotifyRequest fields = request.value_or(CeNotifyRequest{});
  // The constant is stored rather than the caller's spelling, because CalendarWatchers compares
  // the name exactly while IsKnownDatabase ignores case. The id of the new row becomes the handle
  // by which Close deletes it.
  bool added = db->Prepare(
                     "INSERT INTO db_open(database, pid, start_time, notify, request_size, hwnd, "
                     "flags, heap, param) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .Bind(1, WideToMultiByte(kAppointmentsDatabase))
                   .Bind(2, int64_t{emulated::CurrentHostPid()})
                   .Bind(3, emulated::CurrentProcessStartTime())
                   .Bind(4, int64_t{request.has_value()})
                   .Bind(5, int64_t{fields.size})
                   .Bind(6, static_cast<int64_t>(fields.hwnd))
                   .Bind(7, int64_t{fields.flags})
                   .Bind(8, static_cast<int64_t>(fields.heap))
                   .Bind(9, int64_t{fields.param})
                   .Run();
  if (!added) {
    return std::nullopt;
  }
  return CeDatabase(db->LastInsertId());
}

}  // namespace platform

namespace platform::emulated {

namespace {

// Leaves out oid, so that SQLite gives out the next one, which callers read with LastInsertId.
// Opens no transaction: the caller decides which inserts belong together.
bool InsertAppointment(const DbSession& db, const Appointment& appointment) {
  return db
      .Prepare(
          "INSERT INTO appointment(subject, start_time, end_time, all_day, busy_status, "
          "categories, repeat_days, repeat_until, uid, source) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, WideToMultiByte(appointment.subject))
      .Bind(2, static_cast<int64_t>(appointment.start))
      .Bind(3, static_cast<int64_t>(appointment.end))
      .Bind(4, int64_t{appointment.allDay})
      .Bind(5, int64_t{appointment.busyStatus})
      .Bind(6, WideToMultiByte(appointment.categories))
      .Bind(7, static_cast<int64_t>(appointment.repeat))
      .Bind(8, static_cast<int64_t>(appointment.repeatUntil))
      .Bind(9, WideToMultiByte(appointment.uid))
      .Bind(10, WideToMultiByte(appointment.source))
      .Run();
}

bool InsertContact(const DbSession& db, const Contact& contact) {
  return db
      .Prepare(
          "INSERT INTO contact(first_name, last_name, home, mobile, business, home2, car, uid) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, WideToMultiByte(contact.firstName))
      .Bind(2, WideToMultiByte(contact.lastName))
      .Bind(3, WideToMultiByte(contact.homeNumber))
      .Bind(4, WideToMultiByte(contact.mobileNumber))
      .Bind(5, WideToMultiByte(contact.businessNumber))
      .Bind(6, WideToMultiByte(contact.home2Number))
      .Bind(7, WideToMultiByte(contact.carNumber))
      .Bind(8, WideToMultiByte(contact.uid))
      .Run();
}

// A contact's name and numbers, to know a card without uid seen before.
std::string ContactKey(const Contact& c) {
  // The zero byte after each field keeps neighbours apart: "Ann" + "Lee" and "AnnL" + "ee" would
  // otherwise give the same key. The uid is left out, as the key serves cards that have none.
  std::string key;
  for (const std::u16string* field : {&c.firstName, &c.lastName, &c.homeNumber, &c.mobileNumber,
                                      &c.businessNumber, &c.home2Number, &c.carNumber}) {
    key += WideToMultiByte(*field);
    key += '\0';
  }
  return key;
}

// Columns: first name, last name, the five numbers, uid.
constexpr const char* kContactColumns =
    "first_name, last_name, home, mobile, business, home2, car, uid";

// first is the column of first_name: 0 when a query selects kContactColumns alone, 1 when oid
// comes before them, which puts uid at column 8. The pointers have to stay in the order of
// kContactColumns, as nothing else ties a column to its field.
Contact ReadContact(const Statement& row, int first) {
  Contact contact;
  std::u16string* fields[] = {
      &contact.firstName,      &contact.lastName,    &contact.homeNumber, &contact.mobileNumber,
      &contact.businessNumber, &contact.home2Number, &contact.carNumber,  &contact.uid};
  for (std::u16string* field : fields) {
    *field = MultiByteToWide(row.Text(first++));
  }
  return contact;
}

std::unordered_set<std::string> ContactsWithoutUid(const DbSession& db) {
  std::unordered_set<std::string> keys;
  Statement query =
      db.Prepare(std::string("SELECT ") + kContactColumns + " FROM contact WHERE uid = ''");
  while (query.Next()) {
    keys.insert(ContactKey(ReadContact(query, 0)));
  }
  return keys;
}

// Inserts every item in one transaction; the object id of the first.
template <typename Item, typename Insert>
std::optional<int64_t> InsertAll(std::span<const Item> items, Insert insert) {
  std::optional<DbSession> db = OpenCalendarDb();
  // An empty batch gives the same empty result as a failure.
  if (!db || items.empty()) {
    return std::nullopt;
  }
  Transaction transaction(*db);
  int64_t first = 0;
  for (const Item& item : items) {
    // Leaves before Commit, so the items already inserted are not committed either.
    if (!insert(*db, item)) {
      return std::nullopt;
    }
    first = first == 0 ? db->LastInsertId() : first;
  }
  if (!transaction.Commit()) {
    return std::nullopt;
  }
  return first;
}

}  // namespace

std::optional<int64_t> AddAppointment(const Appointment& appointment) {
  return AddAppointments(std::span(&appointment, 1));
}

std::optional<int64_t> AddAppointments(std::span<const Appointment> appointments) {
  std::optional<int64_t> first = InsertAll(appointments, InsertAppointment);
  if (first) {
    // The caller gets the first id, but the windows are told the last. Ids given out within one
    // transaction follow each other, so three appointments starting at 12 end at 12 + 3 - 1 = 14.
    // Each watcher gets one message for the batch, not one for each row.
    AnnounceChange(*first + static_cast<int64_t>(appointments.size()) - 1);
  }
  return first;
}

// Old rows all go before the first insert, or a later delete would take rows just added. With two
// rows of uid A stored and a file holding three of A and one of B, removed grows by 2,
// replacedEvents by 1, and four rows are added. Appointments without a uid are added and replace
// nothing.
std::optional<ImportReplaced> ReplaceImported(std::span<const Appointment> appointments) {
  std::optional<DbSession> db = OpenCalendarDb();
  if (!db) {
    return std::nullopt;
  }
  ImportReplaced outcome;
  {
    Transaction transaction(*db);
    // An event of the file that is already here, from this file or another,
    // is the same event again: its occurrences give way to the new ones.
    std::vector<std::string> uids;
    for (const Appointment& appointment : appointments) {
      std::string uid = WideToMultiByte(appointment.uid);
      // Skipping a uid equal to the last one kept saves copies when the occurrences of an event
      // stand together. The sort below catches the rest, so that each uid is deleted and counted
      // once.
      if (!uid.empty() && (uids.empty() || uids.back() != uid)) {
        uids.push_back(std::move(uid));
      }
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    for (const std::string& uid : uids) {
      if (!db->Prepare("DELETE FROM appointment WHERE uid = ?").Bind(1, uid).Run()) {
        return std::nullopt;
      }
      outcome.removed += db->Changes();
      outcome.replacedEvents += db->Changes() > 0 ? 1 : 0;
    }
    for (const Appointment& appointment : appointments) {
      if (!InsertAppointment(*db, appointment)) {
        return std::nullopt;
      }
      outcome.last = db->LastInsertId();
    }
    if (!transaction.Commit()) {
      return std::nullopt;
    }
  }
  if (outcome.last != 0 || outcome.removed != 0) {
    AnnounceChange(outcome.last);
  }
  return outcome;
}

std::optional<int> DeleteImported(ImportedBy by, std::u16string_view value) {
  int removed = 0;
  {
    std::optional<DbSession> db = OpenCalendarDb();
    // The second condition matters for an empty value: without it, every appointment that has no
    // source, or no uid, would be deleted.
    const char* sql = by == ImportedBy::File
                          ? "DELETE FROM appointment WHERE source = ? AND source != ''"
                          : "DELETE FROM appointment WHERE uid = ? AND uid != ''";
    if (!db || !db->Prepare(sql).Bind(1, WideToMultiByte(value)).Run()) {
      return std::nullopt;
    }
    removed = db->Changes();
  }
  if (removed > 0) {
    // Several rows may be gone, so 0 is sent in place of an oid.
    AnnounceChange(0);
  }
  return removed;
}

bool DeleteAppointment(int64_t oid) {
  {
    std::optional<DbSession> db = OpenCalendarDb();
    // An unknown oid gives false just like a failed delete, and no window is told.
    if (!db || !db->Prepare("DELETE FROM appointment WHERE oid = ?").Bind(1, oid).Run() ||
        db->Changes() == 0) {
      return false;
    }
  }
  AnnounceChange(oid);
  return true;
}

std::optional<std::vector<StoredAppointment>> ListAppointments() {
  std::optional<DbSession> db = OpenCalendarDb();
  if (!db) {
    return std::nullopt;
  }
  std::vector<StoredAppointment> list;
  Statement query = db->Prepare(
      "SELECT oid, subject, start_time, end_time, all_day, busy_status, categories, repeat_days, "
      "repeat_until, uid, source FROM appointment ORDER BY oid");
  while (query.Next()) {
    StoredAppointment& stored = list.emplace_back();
    stored.oid = query.Int(0);
    Appointment& appointment = stored.appointment;
    appointment.subject = MultiByteToWide(query.Text(1));
    appointment.start = static_cast<FileTime>(query.Int(2));
    appointment.end = static_cast<FileTime>(query.Int(3));
    appointment.allDay = query.Int(4) != 0;
    appointment.busyStatus = static_cast<int>(query.Int(5));
    appointment.categories = MultiByteToWide(query.Text(6));
    appointment.repeat = static_cast<Repeat>(query.Int(7));
    appointment.repeatUntil = static_cast<FileTime>(query.Int(8));
    appointment.uid = MultiByteToWide(query.Text(9));
    appointment.source = MultiByteToWide(query.Text(10));
  }
  return list;
}

std::optional<int64_t> AddContact(const Contact& contact) {
  return AddContacts(std::span(&contact, 1));
}

std::optional<int64_t> AddContacts(std::span<const Contact> contacts) {
  // Posts nothing, as the requests that CalendarWatchers reads are for the appointments database.
  return InsertAll(contacts, InsertContact);
}

std::optional<ContactsReplaced> ReplaceImportedContacts(std::span<const Contact> contacts) {
  std::optional<DbSession> db = OpenCalendarDb();
  if (!db) {
    return std::nullopt;
  }
  Transaction transaction(*db);
  // Read once before the loop and not added to: two equal cards without uid in one file are both
  // inserted when none was stored before, and both skipped when one was.
  const std::unordered_set<std::string> here = ContactsWithoutUid(*db);
  std::unordered_set<std::string> uids;
  ContactsReplaced outcome;
  for (const Contact& contact : contacts) {
    std::string uid = WideToMultiByte(contact.uid);
    if (uid.empty() && here.contains(ContactKey(contact))) {
      ++outcome.alreadyHere;
      continue;
    }
    // Only what was here before this import gives way: cards of one file
    // that share a uid all stay.
    if (!uid.empty() && uids.insert(uid).second) {
      // With one stored row of uid A and two cards of uid A, the first card deletes the row, while
      // the second finds A in uids and is only inserted: replaced grows by 1, added by 2.
      if (!db->Prepare("DELETE FROM contact WHERE uid = ?").Bind(1, uid).Run()) {
        return std::nullopt;
      }
      outcome.replaced += db->Changes();
    }
    if (!InsertContact(*db, contact)) {
      return std::nullopt;
    }
    ++outcome.added;
  }
  if (!transaction.Commit()) {
    return std::nullopt;
  }
  return outcome;
}

std::optional<std::vector<StoredContact>> ListContacts() {
  std::optional<DbSession> db = OpenCalendarDb();
  if (!db) {
    return std::nullopt;
  }
  std::vector<StoredContact> list;
  Statement query =
      db->Prepare(std::string("SELECT oid, ") + kContactColumns + " FROM contact ORDER BY oid");
  while (query.Next()) {
    list.push_back({query.Int(0), ReadContact(query, 1)});
  }
  return list;
}

bool PocketOutlookAvailable() {
  // A missing value counts as on, and so does text other than "off". CeOpenDatabaseEx refuses to
  // open when this is false, but the functions here that add, delete and list rows do not ask it.
  return ReadMeta(kMetaPocketOutlook).value_or("on") != "off";
}

bool SetPocketOutlookAvailable(bool available) {
  return WriteMeta(kMetaPocketOutlook, available ? "on" : "off");
}

int CountCalendarRequests() {
  // Counting has a side effect: CalendarWatchers also deletes the requests of ended processes. A
  // database that cannot be opened counts as 0.
  return static_cast<int>(CalendarWatchers().size());
}

}  // namespace platform::emulated
