#include "platform/emulated/storage/device_db.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "platform/emulated/storage/device_root.h"

namespace platform::emulated {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// How long a burst may hold the write lock while its process keeps calling:
// another writer never waits much longer.
constexpr auto kBurstLength = std::chrono::milliseconds(4);

constexpr const char* kSchema = R"sql(
CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE reg_key(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES reg_key(id),
  name TEXT NOT NULL,
  lname TEXT NOT NULL,
  UNIQUE(parent, lname));
INSERT INTO reg_key(id, parent, name, lname) VALUES
  (1, NULL, 'HKEY_CURRENT_USER', ''), (2, NULL, 'HKEY_LOCAL_MACHINE', '');
CREATE TABLE reg_value(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL REFERENCES reg_key(id),
  name TEXT NOT NULL,
  lname TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, lname));
-- Subkeys and values are listed in the order they were made.
CREATE INDEX reg_key_listing ON reg_key(parent, id);
CREATE INDEX reg_value_listing ON reg_value(key, id);
-- Rows go only all at once, so seq runs on as max + 1 without AUTOINCREMENT,
-- which would write one more page with every row.
CREATE TABLE journal(
  seq INTEGER PRIMARY KEY,
  time INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  process TEXT NOT NULL,
  service TEXT NOT NULL,
  line TEXT NOT NULL);
CREATE TABLE clock(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  frozen INTEGER NOT NULL,
  frozen_at INTEGER NOT NULL,
  offset_ms INTEGER NOT NULL);
INSERT INTO clock VALUES (1, 0, 0, 0);
CREATE TABLE process(
  pid INTEGER PRIMARY KEY AUTOINCREMENT,
  host_pid INTEGER,
  module TEXT NOT NULL,
  command_line TEXT NOT NULL,
  started INTEGER NOT NULL,
  state TEXT NOT NULL);
)sql";

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

// The device calls of a process that bursts gather in one write
// transaction: one commit for many calls instead of one each.
struct CallBurst {
  bool enabled = false;
  bool open = false;
  int calls = 0;  // Transactions under way in it: never committed midway
  std::chrono::steady_clock::time_point since;
  std::chrono::milliseconds length = kBurstLength;
};

// Idle prepared statements of the open connection by their SQL text, and
// its burst. The lists outlive a reopen (emptied, never erased) so that a
// statement out while the connection closes still finds its way back, and
// is finalized.
struct StatementPool {
  std::recursive_mutex* mutex = nullptr;
  sqlite3* db = nullptr;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> idle;
  CallBurst burst;
};

namespace {

struct Connection {
  std::recursive_mutex mutex;
  sqlite3* db = nullptr;
  std::filesystem::path root;
  std::string error;
  StatementPool pool{.mutex = &mutex, .db = nullptr, .idle = {}, .burst = {}};
  uint64_t opened = 0;  // connections opened so far
};

// Never destroyed: threads may still journal while the process exits.
Connection& TheConnection() {
  static Connection* connection = new Connection;
  return *connection;
}

// Set when the store could not keep a change: a full disk, a failed write.
std::atomic<bool> g_writeLost{false};
// Writes rolled back so far, by a call or by SQLite after a failed write:
// what was read back from them (a key's id) may be gone.
std::atomic<uint64_t> g_undone{0};

int NoteLoss(int rc) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR) {
    g_writeLost = true;
    ++g_undone;
  }
  return rc;
}

std::vector<sqlite3_stmt*>& IdleOf(StatementPool& pool, std::string_view sql) {
  auto found = pool.idle.find(sql);
  if (found == pool.idle.end()) {
    found = pool.idle.emplace(std::string(sql), std::vector<sqlite3_stmt*>()).first;
  }
  return found->second;
}

// An idle statement of the text, or a new one; none when it does not
// prepare.
sqlite3_stmt* TakeIdle(StatementPool& pool, std::vector<sqlite3_stmt*>& idle,
                       std::string_view sql) {
  if (!idle.empty()) {
    sqlite3_stmt* statement = idle.back();
    idle.pop_back();
    return statement;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(pool.db, sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

Statement FromPool(StatementPool& pool, std::string_view sql) {
  std::vector<sqlite3_stmt*>& idle = IdleOf(pool, sql);
  sqlite3_stmt* statement = TakeIdle(pool, idle, sql);
  return statement != nullptr ? Statement(statement, &pool, &idle)
                              : Statement(nullptr, nullptr, nullptr);
}

// Begin, commit, savepoints: a burst runs two of them a call, so they come
// from the pool too rather than being parsed each time. They control the
// burst and never join it.
bool RunFixed(StatementPool& pool, std::string_view sql) {
  std::vector<sqlite3_stmt*>& idle = IdleOf(pool, sql);
  sqlite3_stmt* statement = TakeIdle(pool, idle, sql);
  if (statement == nullptr) {
    return false;
  }
  int rc = NoteLoss(sqlite3_step(statement));
  sqlite3_reset(statement);
  idle.push_back(statement);
  if (sql.starts_with("ROLLBACK") || (rc != SQLITE_DONE && sql == "COMMIT")) {
    ++g_undone;
  }
  return rc == SQLITE_DONE;
}

void EndBurst(StatementPool& pool) {
  CallBurst& burst = pool.burst;
  if (!burst.open || burst.calls > 0) {
    return;
  }
  burst.open = false;
  // A COMMIT that failed may leave the transaction open.
  if (!RunFixed(pool, "COMMIT") && sqlite3_get_autocommit(pool.db) == 0) {
    RunFixed(pool, "ROLLBACK");
  }
}

// Wakes the backstop when a burst begins. Never destroyed: the backstop
// thread outlives static destruction.
struct BurstSignal {
  std::mutex mutex;
  std::condition_variable begun;
  bool pending = false;
};

BurstSignal& TheBurstSignal() {
  static BurstSignal* signal = new BurstSignal;
  return *signal;
}

void Backstop();

// The backstop starts with the first burst: a process that never writes
// (a start that has nothing to do) never makes its thread.
void SignalBurst() {
  static const bool started = [] {
    std::thread(Backstop).detach();
    return true;
  }();
  (void)started;
  BurstSignal& signal = TheBurstSignal();
  std::lock_guard lock(signal.mutex);
  signal.pending = true;
  signal.begun.notify_one();
}

// Before a write: a burst that has lasted long enough ends, and one begins
// unless a transaction is open already. Without one the write commits alone.
void BeginBurst(StatementPool& pool) {
  CallBurst& burst = pool.burst;
  if (!burst.enabled || pool.db == nullptr) {
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (burst.open && now - burst.since > burst.length) {
    EndBurst(pool);
  }
  if (!burst.open && sqlite3_get_autocommit(pool.db) != 0 && RunFixed(pool, "BEGIN IMMEDIATE")) {
    burst.open = true;
    burst.since = now;
    SignalBurst();
  }
}

// Commits a burst that nothing else commits: a thread that writes after its
// process's loop has gone to wait (a radio thread) reaches no commit point,
// and would hold the write lock while the process sleeps.
void Backstop() {
  BurstSignal& signal = TheBurstSignal();
  for (;;) {
    {
      std::unique_lock lock(signal.mutex);
      signal.begun.wait(lock, [&] { return signal.pending; });
      signal.pending = false;
    }
    std::this_thread::sleep_for(kBurstLength);  // how often it looks
    Connection& connection = TheConnection();
    // Never queued behind the process's own calls: each release would
    // wake this thread only for it to find the connection taken again.
    std::unique_lock lock(connection.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      SignalBurst();
      continue;
    }
    CallBurst& burst = connection.pool.burst;
    if (burst.open && burst.calls == 0 &&
        std::chrono::steady_clock::now() - burst.since >= burst.length) {
      EndBurst(connection.pool);
    } else if (burst.open) {
      SignalBurst();  // a younger burst, or a call under way: look again
    }
  }
}

void Close(Connection& connection) {
  EndBurst(connection.pool);
  for (auto& [sql, statements] : connection.pool.idle) {
    for (sqlite3_stmt* statement : statements) {
      sqlite3_finalize(statement);
    }
    statements.clear();
  }
  connection.pool.db = nullptr;
  if (connection.db != nullptr) {
    sqlite3_close_v2(connection.db);
    connection.db = nullptr;
  }
  connection.root.clear();
}

std::string ErrorOf(sqlite3* db) {
  return db == nullptr ? "out of memory" : sqlite3_errmsg(db);
}

// Opens an existing database and sets the connection options; an error
// text on failure.
std::string OpenFile(const std::filesystem::path& file, int flags, sqlite3** out) {
  // Before SQLite's first use: its allocation statistics take a global lock
  // on every allocation, and nothing here reads them.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  sqlite3* db = nullptr;
  // The connection is only used under the process-wide lock of DbSession:
  // SQLite's own lock per call would be taken for nothing.
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string error = file.string() + ": " + ErrorOf(db);
    sqlite3_close_v2(db);
    return error;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  *out = db;
  return {};
}

std::string CheckSchema(sqlite3* db, const std::filesystem::path& file) {
  Statement query(db, "SELECT value FROM meta WHERE name = 'schema_version'");
  if (!query.Next()) {
    int code = sqlite3_errcode(db);
    bool failed = code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW;
    return file.string() + ": not a Kivanta device database (" +
           (failed ? ErrorOf(db) : std::string("no schema version")) + ")";
  }
  int version = std::stoi("0" + query.Text(0));
  if (version > kDeviceSchemaVersion) {
    return file.string() + ": made by a newer Kivanta (device schema " + std::to_string(version) +
           ", this build knows " + std::to_string(kDeviceSchemaVersion) + ")";
  }
  return {};
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) {
  if (db != nullptr && sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt,
                                          nullptr) != SQLITE_OK) {
    m_stmt = nullptr;
  }
}

Statement::Statement(Statement&& other) noexcept
    : m_stmt(other.m_stmt), m_pool(other.m_pool), m_idle(other.m_idle) {
  other.m_stmt = nullptr;
}

Statement::~Statement() {
  if (m_stmt == nullptr) {
    return;
  }
  if (m_pool != nullptr) {
    std::lock_guard lock(*m_pool->mutex);
    if (sqlite3_db_handle(m_stmt) == m_pool->db) {
      sqlite3_reset(m_stmt);
      sqlite3_clear_bindings(m_stmt);
      m_idle->push_back(m_stmt);
      return;
    }
  }
  sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(m_stmt, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, std::span<const uint8_t> blob) {
  // An empty blob bound by pointer would read back as NULL.
  if (blob.empty()) {
    sqlite3_bind_zeroblob(m_stmt, index, 0);
  } else {
    sqlite3_bind_blob(m_stmt, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

void Statement::JoinBurst() {
  if (m_pool != nullptr && sqlite3_stmt_busy(m_stmt) == 0 && !sqlite3_stmt_readonly(m_stmt)) {
    std::lock_guard lock(*m_pool->mutex);  // a statement may outlive its session
    BeginBurst(*m_pool);
  }
}

bool Statement::Next() {
  if (m_stmt == nullptr) {
    return false;
  }
  JoinBurst();
  return sqlite3_step(m_stmt) == SQLITE_ROW;
}

bool Statement::Run() {
  if (m_stmt == nullptr) {
    return false;
  }
  JoinBurst();
  int rc;
  while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
  }
  return NoteLoss(rc) == SQLITE_DONE;
}

int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(m_stmt, column);
  if (text == nullptr) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::vector<uint8_t> Statement::Blob(int column) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, column));
  if (data == nullptr) {
    return {};
  }
  return std::vector<uint8_t>(data, data + sqlite3_column_bytes(m_stmt, column));
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Statement DbSession::Prepare(std::string_view sql) const {
  return FromPool(*m_pool, sql);
}

bool DbSession::Exec(const char* sql) const {
  return NoteLoss(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)) == SQLITE_OK;
}

int64_t DbSession::LastInsertId() const {
  return sqlite3_last_insert_rowid(m_db);
}

int DbSession::Changes() const {
  return sqlite3_changes(m_db);
}

uint64_t DbSession::DataVersion() const {
  // The pragma sees other connections' commits as of now; the file's own
  // count also takes this connection's.
  Statement query = Prepare("PRAGMA data_version");
  uint64_t others = query.Next() ? static_cast<uint64_t>(query.Int(0)) : 0;
  unsigned int file = 0;
  sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &file);
  return (others << 32) ^ file;
}

bool DbSession::JoinBurst() const {
  BeginBurst(*m_pool);
  return m_pool->burst.open;
}

uint64_t DbSession::UndoneWrites() const {
  return g_undone;
}

bool DbSession::InTransaction() const {
  return sqlite3_get_autocommit(m_db) == 0;
}

Transaction::Transaction(const DbSession& session) : m_session(session) {
  StatementPool& pool = *session.m_pool;
  if (pool.burst.enabled && pool.burst.calls == 0) {
    BeginBurst(pool);
    // The call's own part of the burst, undone alone when the call fails.
    m_savepoint = pool.burst.open && RunFixed(pool, "SAVEPOINT kiv_call");
  }
  m_joined = !m_savepoint && session.InTransaction();
  m_open = !m_joined && !m_savepoint && RunFixed(pool, "BEGIN IMMEDIATE");
  ++pool.burst.calls;
}

Transaction::~Transaction() {
  StatementPool& pool = *m_session.m_pool;
  if (m_savepoint) {
    if (RunFixed(pool, "ROLLBACK TO kiv_call")) {
      RunFixed(pool, "RELEASE kiv_call");
    }
  } else if (m_open) {
    RunFixed(pool, "ROLLBACK");
  }
  --pool.burst.calls;
}

bool Transaction::Commit() {
  if (m_joined) {
    return true;
  }
  StatementPool& pool = *m_session.m_pool;
  if (m_savepoint) {
    m_savepoint = false;
    return RunFixed(pool, "RELEASE kiv_call");
  }
  if (!m_open) {
    return false;
  }
  m_open = false;
  if (RunFixed(pool, "COMMIT")) {
    return true;
  }
  // A COMMIT that failed may leave the transaction open.
  if (m_session.InTransaction()) {
    RunFixed(pool, "ROLLBACK");
  }
  return false;
}

std::optional<DbSession> OpenDeviceDb() {
  Connection& connection = TheConnection();
  std::unique_lock lock(connection.mutex);
  if (connection.db != nullptr && IsDeviceRoot(connection.root)) {
    return DbSession(std::move(lock), connection.db, &connection.pool, connection.opened);
  }
  std::optional<std::filesystem::path> root = DeviceRoot();
  if (!root) {
    Close(connection);
    connection.error = "no device: set KIV_DEVICE or give --root";
    return std::nullopt;
  }
  Close(connection);
  std::filesystem::path file = *root / "device.db";
  sqlite3* db = nullptr;
  std::string error = OpenFile(file, SQLITE_OPEN_READWRITE, &db);
  if (error.empty()) {
    error = CheckSchema(db, file);
  }
  if (!error.empty()) {
    sqlite3_close_v2(db);
    connection.error = error;
    return std::nullopt;
  }
  connection.db = db;
  connection.pool.db = db;
  connection.root = *root;
  connection.error.clear();
  ++connection.opened;
  return DbSession(std::move(lock), db, &connection.pool, connection.opened);
}

static_assert(std::is_trivially_destructible_v<StoreSetup>);

bool StoreSetup::Ensure(const DbSession& db) {
  if (m_done == db.Connection()) {
    return true;
  }
  if (!(m_step != nullptr ? m_step(db) : db.Exec(m_script))) {
    return false;
  }
  m_done = db.Connection();
  return true;
}

void EnableCallBursts(std::chrono::milliseconds length) {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  connection.pool.burst.length = length;
  if (connection.pool.burst.enabled) {
    return;
  }
  connection.pool.burst.enabled = true;
  static const bool registered = std::atexit(EndCallBursts) == 0;
  (void)registered;
}

void EndCallBursts() {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  EndBurst(connection.pool);
  // Writes after this (threads still running at exit) commit on their own.
  connection.pool.burst.enabled = false;
}

void CommitBurst() {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  EndBurst(connection.pool);
}

bool FlushDeviceWrites() {
  CommitBurst();
  return !g_writeLost.exchange(false);
}

std::string LastDeviceDbError() {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  return connection.error;
}

void CloseDeviceDb() {
  Connection& connection = TheConnection();
  std::lock_guard lock(connection.mutex);
  Close(connection);
}

std::string CreateDeviceDb(const std::filesystem::path& root) {
  std::filesystem::path file = root / "device.db";
  std::error_code exists;
  if (std::filesystem::exists(file, exists)) {
    return file.string() + ": already exists";
  }
  sqlite3* db = nullptr;
  std::string error =
      OpenFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, &db);
  if (!error.empty()) {
    return error;
  }
  // Small pages: every device call commits a page or two of the journal and
  // the registry, and each committed page is copied and checksummed whole.
  std::string script =
      std::string(
          "PRAGMA page_size=1024; PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; BEGIN;") +
      kSchema + "INSERT INTO meta VALUES ('schema_version', '" +
      std::to_string(kDeviceSchemaVersion) + "'); COMMIT;";
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = file.string() + ": " + ErrorOf(db);
  }
  sqlite3_close_v2(db);
  return error;
}

std::optional<std::string> ReadMeta(std::string_view name) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  Statement query = db->Prepare("SELECT value FROM meta WHERE name = ?");
  query.Bind(1, name);
  if (!query.Next()) {
    return std::nullopt;
  }
  return query.Text(0);
}

bool WriteMeta(std::string_view name, std::string_view value) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return false;
  }
  return db->Prepare("INSERT INTO meta VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET value = ?")
      .Bind(1, name)
      .Bind(2, value)
      .Bind(3, value)
      .Run();
}

}  // namespace platform::emulated
