/*
 * Keeps a registry of keys and values in two tables of the device database. Open and Create walk a
 * path one component at a time from a hive's root row, with a process-wide cache of key ids, and
 * give a RegKey that holds the hive, the row id and the path as the caller wrote it. Its methods
 * then open a session of their own and work on that id. Key creation, value writes and value
 * deletes journal themselves inside their own transaction, so the change and its line share one
 * commit. The free functions at the end combine an Open with one read or write.
 */
#include "platform/registry.h"

#include <cstdio>
#include <map>
#include <utility>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/registry_text.h"
#include "platform/text.h"

namespace platform {

using emulated::DbSession;
using emulated::OpenDeviceDb;
using emulated::Statement;

namespace {

// Rows of the two hive roots, created with the database.
int64_t RootId(Hive hive) {
  return hive == Hive::CurrentUser ? 1 : 2;
}

// Drops empty pieces, so leading, trailing and doubled backslashes make no difference: "\A\\B"
// gives A and B. An empty path gives no parts, and the walk in Open then ends at the hive root
// itself.
std::vector<std::u16string> SplitKeyPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    // After the last backslash find() gives npos, which min() clamps to the size. For "A\B" the
    // ends are 1 and 3, and start then becomes 4, past the size of 3, which ends the loop.
    size_t end = std::min(path.find(u'\\', start), path.size());
    if (end > start) {
      parts.emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

// Gives the form stored in lname, by which keys and values are matched. Look-ups and inserts must
// both use it, while the name column keeps the spelling for display.
std::string FoldedName(std::u16string_view name) {
  return WideToMultiByte(platform::FoldCase(name));
}

// The ids of keys this process has looked up, by parent and folded name:
// no look-up a path component while nothing could have moved a key. A key's
// row id stays its own until the key is deleted or taken out of its parent
// (ids are never reused), and either is a commit: the cache is emptied
// after any commit to the file (this process's or another's), on another
// connection, and when a write of this process was undone (a key it made
// may be gone with it). A key removed by this process inside its own
// uncommitted burst would be seen at the burst's commit: program code never
// removes keys, and tests commit every call.
class KeyIds {
 public:
  // The cache, emptied if anything could have moved its keys.
  KeyIds& Check(const DbSession& db) {
    // A change in any one of the three numbers empties the map. The new stamp is stored at once,
    // so look-ups that follow can fill the map again and keep it until the next change.
    const Stamp stamp{db.Connection(), db.UndoneWrites(), db.DataVersion()};
    if (stamp != m_stamp) {
      m_ids.clear();
      m_stamp = stamp;
    }
    return *this;
  }
  std::optional<int64_t> Find(int64_t parent, const std::string& name) const {
    auto found = m_ids.find({parent, name});
    return found == m_ids.end() ? std::nullopt : std::optional<int64_t>(found->second);
  }
  // The name must already be folded, as Find compares it byte for byte. An entry already present
  // stays as it is.
  void Add(int64_t parent, std::string name, int64_t id) {
    m_ids.emplace(std::pair(parent, std::move(name)), id);
  }

 private:
  struct Stamp {
    uint64_t connection = 0;
    uint64_t undone = 0;
    uint64_t version = 0;
    bool operator==(const Stamp&) const = default;
  };
  // Starts as zeros. Whether the first real stamp differs from that does not matter, since the map
  // is still empty.
  Stamp m_stamp;
  std::map<std::pair<int64_t, std::string>, int64_t> m_ids;
};

// Used under the connection's lock, which every DbSession holds.
KeyIds& TheKeyIds() {
  static KeyIds* ids = new KeyIds;  // threads may still look keys up at exit
  return *ids;
}

std::optional<int64_t> LookUpChild(const DbSession& db, int64_t parent, const std::string& lname) {
  Statement query = db.Prepare("SELECT id FROM reg_key WHERE parent = ? AND lname = ?");
  query.Bind(1, parent).Bind(2, lname);
  if (!query.Next()) {
    return std::nullopt;
  }
  return query.Int(0);
}

// Expects a folded name. Tries the cache first and asks the table only on a miss.
std::optional<int64_t> FindChild(const DbSession& db, KeyIds& ids, int64_t parent,
                                 std::string lname) {
  if (std::optional<int64_t> id = ids.Find(parent, lname)) {
    return id;
  }
  std::optional<int64_t> id = LookUpChild(db, parent, lname);
  // Only keys that exist are remembered. Caching a miss would hide a key created later under the
  // same stamp.
  if (id) {
    ids.Add(parent, std::move(lname), *id);
  }
  return id;
}

// The child key, created when missing; `created` tells whether it was.
std::optional<int64_t> FindOrCreateChild(const DbSession& db, KeyIds& ids, int64_t parent,
                                         std::u16string_view name, bool& created) {
  std::string lname = FoldedName(name);
  // A cached id means the key exists, so there is nothing to insert and `created` stays as it was.
  if (std::optional<int64_t> id = ids.Find(parent, lname)) {
    return id;
  }
  // For a key that exists but is not cached, the insert does nothing and still succeeds, so the
  // first spelling of the name is kept. The id is then looked up the same way in both cases.
  Statement insert = db.Prepare(
      "INSERT INTO reg_key(parent, name, lname) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
  insert.Bind(1, parent).Bind(2, WideToMultiByte(name)).Bind(3, lname);
  if (!insert.Run()) {
    return std::nullopt;
  }
  // Read right after the insert, before another write can change the count. The flag is only
  // raised here, never lowered, so one new component is enough for Create to journal the call.
  created = created || db.Changes() > 0;
  return FindChild(db, ids, parent, std::move(lname));
}

// Builds lines such as "RegCreateKey HKLM SOFTWARE\New\Key". Callers run it before they commit, so
// that the line belongs to the same transaction as the change.
void JournalCall(std::string_view call, Hive hive, std::u16string_view rest) {
  std::u16string line =
      platform::Ascii(call) + u' ' + platform::Ascii(emulated::HiveName(hive)) + u' ';
  Journal("registry", line + std::u16string(rest));
}

// The default value has an empty name; the quotes keep its place in the line visible.
std::u16string JournalName(std::u16string_view name) {
  return name.empty() ? u"\"\"" : std::u16string(name);
}

// Lays the text out as UTF-16, low byte first whatever the host's byte order, with a terminating
// zero that counts in the size: "ab" becomes 61 00 62 00 00 00, and an empty string becomes two
// zero bytes.
std::vector<uint8_t> StringBytes(std::u16string_view value) {
  std::vector<uint8_t> bytes;
  bytes.reserve((value.size() + 1) * 2);
  for (char16_t c : value) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

}  // namespace

std::optional<RegKey> RegKey::Open(Hive hive, std::u16string_view path) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  // Needs the open session, whose lock guards the cache, and must come before the first look-up so
  // that no outdated id is used.
  KeyIds& ids = TheKeyIds().Check(*db);
  int64_t id = RootId(hive);
  for (const std::u16string& part : SplitKeyPath(path)) {
    std::optional<int64_t> child = FindChild(*db, ids, id, FoldedName(part));
    if (!child) {
      return std::nullopt;
    }
    id = *child;
  }
  return RegKey(hive, id, std::u16string(path));
}

std::optional<RegKey> RegKey::Create(Hive hive, std::u16string_view path) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  // Covers the whole path: if a later component fails, the early return leaves the transaction
  // uncommitted and the parents made so far are undone with it.
  emulated::Transaction transaction(*db);
  if (!transaction.Active()) {
    return std::nullopt;
  }
  KeyIds& ids = TheKeyIds().Check(*db);
  int64_t id = RootId(hive);
  bool created = false;
  for (const std::u16string& part : SplitKeyPath(path)) {
    std::optional<int64_t> child = FindOrCreateChild(*db, ids, id, part, created);
    if (!child) {
      return std::nullopt;
    }
    id = *child;
  }
  // One line with the full path, however many components were new. Opening an existing key this
  // way leaves no line.
  if (created) {
    JournalCall("RegCreateKey", hive, path);
  }
  if (!transaction.Commit()) {
    return std::nullopt;
  }
  return RegKey(hive, id, std::u16string(path));
}

std::optional<RegValue> RegKey::Query(std::u16string_view name, size_t maxBytes) const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  Statement query = db->Prepare("SELECT type, data FROM reg_value WHERE key = ? AND lname = ?");
  query.Bind(1, m_id).Bind(2, FoldedName(name));
  if (!query.Next()) {
    return std::nullopt;
  }
  RegValue value{static_cast<RegType>(query.Int(0)), query.Blob(1)};
  // All or nothing: a value of 4 bytes needs maxBytes of at least 4, and a smaller limit gives the
  // same empty answer as a missing value, never a cut one.
  if (value.data.size() > maxBytes) {
    return std::nullopt;
  }
  return value;
}

// The limit of 4 turns away longer data and the size check shorter data, so DwordOf gets exactly
// four bytes.
std::optional<uint32_t> RegKey::QueryDword(std::u16string_view name) const {
  std::optional<RegValue> value = Query(name, 4);
  if (!value || value->type != RegType::Dword || value->data.size() != 4) {
    return std::nullopt;
  }
  return emulated::DwordOf(value->data);
}

// maxBytes counts stored bytes, including the terminating zero: "ab" needs 6.
std::optional<std::u16string> RegKey::QueryString(std::u16string_view name, size_t maxBytes) const {
  std::optional<RegValue> value = Query(name, maxBytes);
  if (!value || value->type != RegType::Sz) {
    return std::nullopt;
  }
  return emulated::StringOf(value->data);
}

bool RegKey::SetDword(std::u16string_view name, uint32_t value) const {
  // Low byte first: 0x11223344 is stored as 44 33 22 11.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return Set(name, RegType::Dword, bytes);
}

bool RegKey::SetString(std::u16string_view name, std::u16string_view value) const {
  return SetString(name, value, Secret::No);
}

// The secret flag affects only the journal line; the value itself is stored as given.
bool RegKey::SetString(std::u16string_view name, std::u16string_view value, Secret secret) const {
  return Set(name, RegType::Sz, StringBytes(value), secret);
}

bool RegKey::SetBinary(std::u16string_view name, std::span<const uint8_t> value) const {
  return Set(name, RegType::Binary, value);
}

bool RegKey::Set(std::u16string_view name, RegType type, std::span<const uint8_t> data,
                 Secret secret) const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return false;
  }
  // The value and its journal row land together or not at all.
  emulated::Transaction transaction(*db);
  // Writing to an existing name, in any letter case, replaces only type and data. The row keeps
  // its first spelling and its id, and so its place in EnumValue.
  bool stored =
      transaction.Active() &&
      db->Prepare(
            "INSERT INTO reg_value(key, name, lname, type, data) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data")
          .Bind(1, m_id)
          .Bind(2, WideToMultiByte(name))
          .Bind(3, FoldedName(name))
          .Bind(4, static_cast<int64_t>(type))
          .Bind(5, data)
          .Run();
  if (stored) {
    std::u16string data16 = emulated::ValueText(RegValue{type, {data.begin(), data.end()}});
    // Only the data passes through JournalValue; path, name and type are journaled even for a
    // secret.
    JournalCall("RegSetValue", m_hive,
                m_path + u' ' + JournalName(name) + u' ' +
                    platform::Ascii(emulated::TypeName(type)) + u' ' +
                    std::u16string(JournalValue(data16, secret)));
  }
  // A failed commit counts as a failed write, even though the insert itself succeeded.
  return stored && transaction.Commit();
}

bool RegKey::DeleteValue(std::u16string_view name) const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return false;
  }
  emulated::Transaction transaction(*db);
  Statement erase = db->Prepare("DELETE FROM reg_value WHERE key = ? AND lname = ?");
  erase.Bind(1, m_id).Bind(2, FoldedName(name));
  // The order matters: Changes() speaks of this delete only once Run() has succeeded. Zero rows
  // means there was no such value, which returns false and journals nothing.
  if (!transaction.Active() || !erase.Run() || db->Changes() == 0) {
    return false;
  }
  JournalCall("RegDeleteValue", m_hive, m_path + u' ' + JournalName(name));
  return transaction.Commit();
}

// Counts direct children only, not deeper keys. Without a database the answer is 0, as for a key
// with no children.
uint32_t RegKey::SubKeyCount() const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return 0;
  }
  Statement query = db->Prepare("SELECT count(*) FROM reg_key WHERE parent = ?");
  query.Bind(1, m_id);
  return query.Next() ? static_cast<uint32_t>(query.Int(0)) : 0;
}

// The index is a position in id order, which is creation order, and not a lasting handle: once a
// key is removed, those after it move down by one.
std::optional<std::u16string> RegKey::EnumSubKey(uint32_t index, size_t maxChars) const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  Statement query =
      db->Prepare("SELECT name FROM reg_key WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?");
  query.Bind(1, m_id).Bind(2, int64_t{index});
  if (!query.Next()) {
    return std::nullopt;
  }
  std::u16string name = MultiByteToWide(query.Text(0));
  // maxChars counts UTF-16 units without a terminator, so "Zeta" needs 4. A name that is too long
  // looks the same to the caller as an index past the end.
  if (name.size() > maxChars) {
    return std::nullopt;
  }
  return name;
}

uint32_t RegKey::ValueCount() const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return 0;
  }
  Statement query = db->Prepare("SELECT count(*) FROM reg_value WHERE key = ?");
  query.Bind(1, m_id);
  return query.Next() ? static_cast<uint32_t>(query.Int(0)) : 0;
}

// Sets no size limit, unlike Query. The default value is listed too, with an empty name.
std::optional<RegKey::NamedValue> RegKey::EnumValue(uint32_t index) const {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  Statement query = db->Prepare(
      "SELECT name, type, data FROM reg_value WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
  query.Bind(1, m_id).Bind(2, int64_t{index});
  if (!query.Next()) {
    return std::nullopt;
  }
  return NamedValue{MultiByteToWide(query.Text(0)),
                    RegValue{static_cast<RegType>(query.Int(1)), query.Blob(2)}};
}

// A missing key, a missing value and a value of another type all give the same empty result.
std::optional<uint32_t> RegReadDword(Hive hive, std::u16string_view key, std::u16string_view name) {
  std::optional<RegKey> opened = RegKey::Open(hive, key);
  return opened ? opened->QueryDword(name) : std::nullopt;
}

// Opens and never creates, so a missing key gives false and stays missing.
bool RegWriteDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t value) {
  std::optional<RegKey> opened = RegKey::Open(hive, key);
  return opened && opened->SetDword(name, value);
}

// Journals the text in full; only the SetString overload that takes a Secret can hide it.
bool RegWriteString(Hive hive, std::u16string_view key, std::u16string_view name,
                    std::u16string_view value) {
  std::optional<RegKey> opened = RegKey::Open(hive, key);
  return opened && opened->SetString(name, value);
}

// The hive makes no difference: both live in the one device database, whose writes are flushed
// together.
bool RegFlushKey(Hive) {
  return emulated::FlushDeviceWrites();
}

}  // namespace platform
