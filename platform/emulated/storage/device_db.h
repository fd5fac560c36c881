// device.db: the SQLite database that holds a device's registry, clock,
// journal and process table. One connection per process, shared by all
// threads under one lock, reopened when the device root changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::emulated {

inline constexpr int kDeviceSchemaVersion = 1;

struct StatementPool;

// A prepared statement. A statement that failed to prepare never yields a
// row and never runs, so callers need only look at results. One taken from
// the connection's pool goes back to it, reset, when destroyed.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(sqlite3_stmt* stmt, StatementPool* pool, std::vector<sqlite3_stmt*>* idle)
      : m_stmt(stmt), m_pool(pool), m_idle(idle) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::span<const uint8_t> blob);

  // Steps to the next row: false when there is none (or on an error). A
  // write joins the process's burst (see EnableCallBursts).
  bool Next();
  // Steps until the statement is done: false on an error.
  bool Run();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<uint8_t> Blob(int column) const;
  bool IsNull(int column) const;

 private:
  void JoinBurst();

  sqlite3_stmt* m_stmt = nullptr;
  StatementPool* m_pool = nullptr;
  std::vector<sqlite3_stmt*>* m_idle = nullptr;  // where it goes back to
};

// The connection, held under the process-wide lock for the session's
// lifetime. Sessions nest on one thread (the lock is recursive).
class DbSession {
 public:
  DbSession(std::unique_lock<std::recursive_mutex> lock, sqlite3* db, StatementPool* pool,
            uint64_t connection)
      : m_lock(std::move(lock)), m_db(db), m_pool(pool), m_connection(connection) {}

  // Parsing SQL costs more than running it: statements are prepared once
  // per connection and reused. The text is the pool's key, so values go in
  // as parameters, never into the text.
  Statement Prepare(std::string_view sql) const;
  // Runs statements that take no parameters; false on an error.
  bool Exec(const char* sql) const;
  int64_t LastInsertId() const;
  int Changes() const;
  bool InTransaction() const;
  // How many writes of this process have been rolled back so far: a count
  // that moved may have taken away rows read since.
  uint64_t UndoneWrites() const;
  // Moves with every commit to the file, this connection's or another's
  // (read afresh outside a transaction); cheaper than reading any table.
  uint64_t DataVersion() const;
  // In a process that bursts (see EnableCallBursts), opens the burst now
  // unless it is open: reads ahead of a write then share its transaction
  // instead of taking a snapshot of their own. False in a process that
  // does not burst.
  bool JoinBurst() const;
  // Which of the connections this process has opened, counted from 1.
  uint64_t Connection() const { return m_connection; }

 private:
  friend class Transaction;

  std::unique_lock<std::recursive_mutex> m_lock;
  sqlite3* m_db;
  StatementPool* m_pool;
  uint64_t m_connection;
};

// What a store adds to device.db (its tables, a column newer devices have),
// done once per connection rather than on every call: running the script
// again costs its parse each time. Trivially destructible, so a function's
// static one stays usable while the process exits.
class StoreSetup {
 public:
  using Step = bool (*)(const DbSession&);
  explicit StoreSetup(Step step) : m_step(step) {}
  // A script of statements without parameters.
  explicit StoreSetup(const char* script) : m_script(script) {}
  // Runs the step unless it succeeded on this connection already; false
  // when it fails.
  bool Ensure(const DbSession& db);

 private:
  Step m_step = nullptr;
  const char* m_script = nullptr;
  uint64_t m_done = 0;  // the connection it succeeded on; guarded by its lock
};

// BEGIN IMMEDIATE ... COMMIT; rolls back unless committed. Inside an open
// transaction it joins that one. In a process that bursts, it is a
// savepoint of the burst: its writes are whole or undone, and they become
// visible with the burst.
class Transaction {
 public:
  explicit Transaction(const DbSession& session);
  Transaction(const Transaction&) = delete;
  ~Transaction();
  // False when BEGIN failed (another writer held the lock past the wait).
  bool Active() const { return m_joined || m_open || m_savepoint; }
  bool Commit();

 private:
  const DbSession& m_session;
  bool m_joined = false;
  bool m_open = false;
  bool m_savepoint = false;  // its part of the process's burst
};

// The current device's database; none without a device or when it does not
// open (see LastDeviceDbError).
std::optional<DbSession> OpenDeviceDb();
// From now on the device calls of this process gather in bursts: one write
// transaction, committed by CommitBurst, when the process exits, and at the
// latest `length` after it began (by a thread of its own when nothing else
// commits it). Tests that look between commit points give a long length. Other processes see a
// burst whole or not at all; a killed process loses its open burst, never a part of a call.
void EnableCallBursts(std::chrono::milliseconds length = std::chrono::milliseconds(4));
// Commits the open burst; each call commits on its own again.
void EndCallBursts();
// Commits the open burst unless a call is under way: before this process
// does anything that another could observe or wait on.
void CommitBurst();

// Commits the open burst; false when the store could not keep a change of
// this process since the last flush (a full disk), which it then forgets.
bool FlushDeviceWrites();

// Why the last OpenDeviceDb failed, for kivdevice's messages.
std::string LastDeviceDbError();
// Drops the connection (before a device folder is removed).
void CloseDeviceDb();

// Creates <root>/device.db with an empty registry, a real clock and an empty
// journal. Returns an error text, empty on success.
std::string CreateDeviceDb(const std::filesystem::path& root);

// Device states kept as name/value rows of the meta table.
std::optional<std::string> ReadMeta(std::string_view name);
// "down" while a program holds the Control key (keybd_event).
inline constexpr std::string_view kControlKeyState = "state.key.control";
bool WriteMeta(std::string_view name, std::string_view value);

}  // namespace platform::emulated
