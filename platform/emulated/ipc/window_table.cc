/*
 * Keeps windows as rows of the device database, so that processes share one tree with its stacking
 * order. The calls get their session from OpenWindowDb, which sees to the tables and the desktop
 * row first. A row names its owner by pid, start time and thread; ReadWindowRow and ChildWindows
 * check that owner and delete what an ended one left, while WindowSubtree and OwnedWindowRows list
 * rows as they stand. The setters leave the desktop row alone.
 */
#include "platform/emulated/ipc/window_table.h"

#include "platform/codepage.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/storage/device_db.h"

namespace platform::emulated {

namespace {

// AUTOINCREMENT keeps the number of a deleted window from being given out again, so an old handle
// cannot come to mean a newer window. The desktop takes 1 with parent 0, which keeps it out of its
// own children. Each statement does nothing when its object is already there, so the script can
// run again on a filled database.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS window(
  hwnd INTEGER PRIMARY KEY AUTOINCREMENT,
  pid INTEGER NOT NULL,
  start_time INTEGER NOT NULL,
  thread INTEGER NOT NULL,
  parent INTEGER NOT NULL,
  class TEXT NOT NULL,
  title TEXT NOT NULL,
  style INTEGER NOT NULL,
  rect_left INTEGER NOT NULL,
  rect_top INTEGER NOT NULL,
  rect_right INTEGER NOT NULL,
  rect_bottom INTEGER NOT NULL,
  visible INTEGER NOT NULL,
  z INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS window_parent ON window(parent, z);
CREATE TABLE IF NOT EXISTS window_owner(
  hwnd INTEGER PRIMARY KEY,
  owner INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS window_owner_owner ON window_owner(owner);
INSERT OR IGNORE INTO window VALUES (1, 0, 0, 0, 0, 'Desktop', '', 0, 0, 0, 0, 0, 1, 0);
)sql";

// RowFrom reads these by position, so both must change together: class is column 5, visible column
// 12.
constexpr const char* kColumns =
    "hwnd, pid, start_time, thread, parent, class, title, style, rect_left, rect_top, "
    "rect_right, rect_bottom, visible";

// 0 when the value is missing or does not start with a number.
int ScreenSize(std::string_view name) {
  std::optional<std::string> value = ReadMeta(name);
  return value ? std::atoi(value->c_str()) : 0;
}

// Whether the window table and the desktop's size are already there: a
// read spares each process start a write.
bool DesktopInPlace(const DbSession& db) {
  // A changed screen size finds no row here, which sends MakeDesktop on to its update: a desktop
  // stored as 240 by 320 does not match a device now set to 320 by 240. A table without its index
  // fails the test as well.
  Statement query = db.Prepare(
      "SELECT 1 FROM window WHERE hwnd = 1 AND rect_right = ? AND rect_bottom = ? "
      "AND EXISTS (SELECT 1 FROM sqlite_master WHERE name = 'window_parent')");
  query.Bind(1, ScreenSize("screen_width")).Bind(2, ScreenSize("screen_height"));
  return query.Next();
}

bool MakeDesktop(const DbSession& db) {
  if (DesktopInPlace(db)) {
    return true;
  }
  // The tables and the desktop's size are committed together, so no other process finds a desktop
  // still at 0 by 0.
  Transaction transaction(db);
  db.Exec(kSchema);
  db.Prepare("UPDATE window SET rect_right = ?, rect_bottom = ? WHERE hwnd = 1")
      .Bind(1, ScreenSize("screen_width"))
      .Bind(2, ScreenSize("screen_height"))
      .Run();
  return transaction.Commit();
}

// The device's database with the window table in place; the table is made
// once per connection.
std::optional<DbSession> OpenWindowDb() {
  std::optional<DbSession> db = OpenDeviceDb();
  static StoreSetup setup(MakeDesktop);
  if (db) {
    setup.Ensure(*db);
  }
  return db;
}

WindowRow RowFrom(const Statement& query) {
  WindowRow row;
  row.hwnd = static_cast<Hwnd>(query.Int(0));
  row.pid = static_cast<int>(query.Int(1));
  row.startTime = query.Int(2);
  row.thread = query.Int(3);
  row.parent = static_cast<Hwnd>(query.Int(4));
  row.className = MultiByteToWide(query.Text(5));
  row.title = MultiByteToWide(query.Text(6));
  row.style = static_cast<uint32_t>(query.Int(7));
  row.rect = Rect{static_cast<int>(query.Int(8)), static_cast<int>(query.Int(9)),
                  static_cast<int>(query.Int(10)), static_cast<int>(query.Int(11))};
  row.visible = query.Int(12) != 0;
  return row;
}

// A pid alone is not enough, as the system gives it out again: rows of pid 812 started at 5000 are
// dead once pid 812 shows a start of 9000. Threads are checked only within this process; for
// another one it is enough that the process runs.
bool OwnerRuns(int pid, int64_t startTime, int64_t thread) {
  if (pid == 0) {
    return true;  // the desktop
  }
  if (pid == CurrentHostPid()) {
    return startTime == CurrentProcessStartTime() && IsLocalThreadAlive(thread);
  }
  return IsHostProcessAlive(pid, startTime);
}

// Takes every window of that thread at once. Entries in window_owner stay behind.
void DeleteOwnerRows(const DbSession& db, int pid, int64_t startTime, int64_t thread) {
  db.Prepare("DELETE FROM window WHERE pid = ? AND start_time = ? AND thread = ?")
      .Bind(1, pid)
      .Bind(2, startTime)
      .Bind(3, thread)
      .Run();
}

// Drops the rows of every owner that no longer runs.
void DropDeadOwners(const DbSession& db) {
  struct Owner {
    int pid;
    int64_t startTime;
    int64_t thread;
  };
  // Gathered first and deleted afterwards, so that the table does not change under the running
  // query. DISTINCT makes it one check for each owning thread, not for each window.
  std::vector<Owner> dead;
  Statement owners = db.Prepare("SELECT DISTINCT pid, start_time, thread FROM window");
  while (owners.Next()) {
    Owner owner{static_cast<int>(owners.Int(0)), owners.Int(1), owners.Int(2)};
    if (!OwnerRuns(owner.pid, owner.startTime, owner.thread)) {
      dead.push_back(owner);
    }
  }
  for (const Owner& owner : dead) {
    DeleteOwnerRows(db, owner.pid, owner.startTime, owner.thread);
  }
}

// Depth first, with the topmost child first: if 5 has children 6 above 7, and 6 has child 8, the
// result is 5, 6, 8, 7. The handle itself goes in without a look at whether it has a row.
void CollectSubtree(const DbSession& db, Hwnd hwnd, std::vector<Hwnd>& out) {
  out.push_back(hwnd);
  std::vector<Hwnd> children;
  Statement query = db.Prepare("SELECT hwnd FROM window WHERE parent = ? ORDER BY z DESC");
  query.Bind(1, static_cast<int64_t>(hwnd));
  while (query.Next()) {
    children.push_back(static_cast<Hwnd>(query.Int(0)));
  }
  for (Hwnd child : children) {
    CollectSubtree(db, child, out);
  }
}

// An UPDATE that matches no row still succeeds, so the count is what tells a missing window.
// Writing the value a row already has counts as a change.
bool UpdateOne(Statement& statement, const DbSession& db) {
  return statement.Run() && db.Changes() == 1;
}

}  // namespace

Hwnd InsertWindowRow(const WindowParams& params, const std::function<void(Hwnd)>& beforeShown) {
  std::optional<DbSession> db = OpenWindowDb();
  if (!db) {
    return Hwnd::None;
  }
  Transaction transaction(*db);
  Hwnd parent = params.parent == Hwnd::None ? kDesktopWindow : params.parent;
  bool topLevel = parent == kDesktopWindow;
  // A new top-level window goes on top; a new child below its siblings, so
  // that children come in the order they were made.
  Statement z =
      db->Prepare(topLevel ? "SELECT coalesce(max(z), 0) + 1 FROM window WHERE parent = ?"
                           : "SELECT coalesce(min(z), 0) - 1 FROM window WHERE parent = ?");
  // With top-level windows at 1 and 2 the next gets 3. Children count down instead: the first gets
  // -1, the second -2, and reading by descending z gives the order they were made in.
  z.Bind(1, static_cast<int64_t>(parent));
  int64_t order = z.Next() ? z.Int(0) : 0;
  bool inserted =
      db->Prepare(
            "INSERT INTO window(pid, start_time, thread, parent, class, title, style, rect_left, "
            "rect_top, rect_right, rect_bottom, visible, z) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
          .Bind(1, CurrentHostPid())
          .Bind(2, CurrentProcessStartTime())
          .Bind(3, CurrentHostThread())
          .Bind(4, static_cast<int64_t>(parent))
          .Bind(5, WideToMultiByte(params.className))
          .Bind(6, WideToMultiByte(params.title))
          .Bind(7, static_cast<int64_t>(params.style))
          .Bind(8, params.rect.left)
          .Bind(9, params.rect.top)
          .Bind(10, params.rect.right)
          .Bind(11, params.rect.bottom)
          .Bind(12, order)
          .Run();
  if (!inserted) {
    return Hwnd::None;
  }
  Hwnd hwnd = static_cast<Hwnd>(db->LastInsertId());
  // The handle exists now but the row is not committed, so the callback can prepare for messages
  // to it before another process finds it. If the commit then fails the caller gets None, although
  // the callback has run.
  beforeShown(hwnd);
  return transaction.Commit() ? hwnd : Hwnd::None;
}

std::optional<WindowRow> ReadWindowRow(Hwnd hwnd) {
  std::optional<DbSession> db = OpenWindowDb();
  if (!db || hwnd == Hwnd::None) {
    return std::nullopt;
  }
  Statement query = db->Prepare(std::string("SELECT ") + kColumns + " FROM window WHERE hwnd = ?");
  query.Bind(1, static_cast<int64_t>(hwnd));
  if (!query.Next()) {
    return std::nullopt;
  }
  WindowRow row = RowFrom(query);
  if (!OwnerRuns(row.pid, row.startTime, row.thread)) {
    // Clears all windows of the ended thread, not just the one asked for.
    DeleteOwnerRows(*db, row.pid, row.startTime, row.thread);
    return std::nullopt;
  }
  return row;
}

std::vector<Hwnd> ChildWindows(Hwnd parent) {
  std::vector<Hwnd> children;
  std::optional<DbSession> db = OpenWindowDb();
  if (!db) {
    return children;
  }
  // Sweeps the whole table, not only this parent's children, so the list below holds no window
  // whose owner was found dead.
  DropDeadOwners(*db);
  Statement query = db->Prepare("SELECT hwnd FROM window WHERE parent = ? ORDER BY z DESC");
  query.Bind(1, static_cast<int64_t>(parent));
  while (query.Next()) {
    children.push_back(static_cast<Hwnd>(query.Int(0)));
  }
  return children;
}

// Empty without a database; otherwise it holds at least the handle passed in.
std::vector<Hwnd> WindowSubtree(Hwnd hwnd) {
  std::vector<Hwnd> windows;
  std::optional<DbSession> db = OpenWindowDb();
  if (db) {
    CollectSubtree(*db, hwnd, windows);
  }
  return windows;
}

// Children are not followed, so the caller passes the whole subtree, as WindowSubtree lists it.
// One transaction makes the windows vanish together for other processes. The desktop is skipped
// even when listed.
void DeleteWindowRows(const std::vector<Hwnd>& windows) {
  std::optional<DbSession> db = OpenWindowDb();
  if (!db) {
    return;
  }
  Transaction transaction(*db);
  for (Hwnd hwnd : windows) {
    if (hwnd != kDesktopWindow) {
      db->Prepare("DELETE FROM window WHERE hwnd = ?").Bind(1, static_cast<int64_t>(hwnd)).Run();
      db->Prepare("DELETE FROM window_owner WHERE hwnd = ?")
          .Bind(1, static_cast<int64_t>(hwnd))
          .Run();
    }
  }
  transaction.Commit();
}

// The thread must be numbered as CurrentHostThread numbers it, since InsertWindowRow stored that
// value.
void DeleteThreadWindowRows(int64_t thread) {
  if (std::optional<DbSession> db = OpenWindowDb()) {
    DeleteOwnerRows(*db, CurrentHostPid(), CurrentProcessStartTime(), thread);
  }
}

// False without a database, for the desktop and for a handle that has no row; the next three
// setters answer alike.
bool SetWindowRowTitle(Hwnd hwnd, std::u16string_view title) {
  std::optional<DbSession> db = OpenWindowDb();
  return db && hwnd != kDesktopWindow &&
         UpdateOne(db->Prepare("UPDATE window SET title = ? WHERE hwnd = ?")
                       .Bind(1, WideToMultiByte(title))
                       .Bind(2, static_cast<int64_t>(hwnd)),
                   *db);
}

// Changes the window's own flag only; the rows of its children keep theirs.
bool SetWindowRowVisible(Hwnd hwnd, bool visible) {
  std::optional<DbSession> db = OpenWindowDb();
  return db && hwnd != kDesktopWindow &&
         UpdateOne(db->Prepare("UPDATE window SET visible = ? WHERE hwnd = ?")
                       .Bind(1, visible ? 1 : 0)
                       .Bind(2, static_cast<int64_t>(hwnd)),
                   *db);
}

// Widened before binding so that a style with the top bit set is stored as a positive number:
// 0x80000000 becomes 2147483648, and RowFrom narrows it back.
bool SetWindowRowStyle(Hwnd hwnd, uint32_t style) {
  std::optional<DbSession> db = OpenWindowDb();
  return db && hwnd != kDesktopWindow &&
         UpdateOne(db->Prepare("UPDATE window SET style = ? WHERE hwnd = ?")
                       .Bind(1, static_cast<int64_t>(style))
                       .Bind(2, static_cast<int64_t>(hwnd)),
                   *db);
}

// One statement sets all four edges, so a reader never meets a half-moved window.
bool SetWindowRowRect(Hwnd hwnd, const Rect& rect) {
  std::optional<DbSession> db = OpenWindowDb();
  return db && hwnd != kDesktopWindow &&
         UpdateOne(db->Prepare("UPDATE window SET rect_left = ?, rect_top = ?, rect_right = ?, "
                               "rect_bottom = ? WHERE hwnd = ?")
                       .Bind(1, rect.left)
                       .Bind(2, rect.top)
                       .Bind(3, rect.right)
                       .Bind(4, rect.bottom)
                       .Bind(5, static_cast<int64_t>(hwnd)),
                   *db);
}

// The maximum includes the window itself: among siblings at 1, 2 and 3, raising the first gives 4,
// and raising the topmost also gives 4. Gaps do no harm, as only the order of z is used.
bool RaiseWindowRow(Hwnd hwnd) {
  std::optional<DbSession> db = OpenWindowDb();
  return db && hwnd != kDesktopWindow &&
         UpdateOne(db->Prepare("UPDATE window SET z = (SELECT max(z) + 1 FROM window AS sibling "
                               "WHERE sibling.parent = window.parent) WHERE hwnd = ?")
                       .Bind(1, static_cast<int64_t>(hwnd)),
                   *db);
}

// A second call replaces the earlier owner. Neither handle is checked against the window table, so
// true means only that the entry was written.
bool SetWindowRowOwner(Hwnd hwnd, Hwnd owner) {
  std::optional<DbSession> db = OpenWindowDb();
  return db && hwnd != kDesktopWindow &&
         db->Prepare("INSERT OR REPLACE INTO window_owner(hwnd, owner) VALUES (?, ?)")
             .Bind(1, static_cast<int64_t>(hwnd))
             .Bind(2, static_cast<int64_t>(owner))
             .Run();
}

// None when no owner was recorded. The owner returned may itself be gone, as its row is not looked
// up.
Hwnd ReadWindowRowOwner(Hwnd hwnd) {
  std::optional<DbSession> db = OpenWindowDb();
  if (!db) {
    return Hwnd::None;
  }
  Statement query = db->Prepare("SELECT owner FROM window_owner WHERE hwnd = ?");
  query.Bind(1, static_cast<int64_t>(hwnd));
  return query.Next() ? static_cast<Hwnd>(query.Int(0)) : Hwnd::None;
}

std::vector<Hwnd> OwnedWindowRows(Hwnd owner) {
  std::vector<Hwnd> owned;
  std::optional<DbSession> db = OpenWindowDb();
  if (!db) {
    return owned;
  }
  // Rows of windows that are gone (their owner process ended) drop out in
  // the join.
  Statement query = db->Prepare(
      "SELECT window.hwnd FROM window_owner JOIN window ON window.hwnd = window_owner.hwnd "
      "WHERE window_owner.owner = ? ORDER BY window.z");
  query.Bind(1, static_cast<int64_t>(owner));
  while (query.Next()) {
    owned.push_back(static_cast<Hwnd>(query.Int(0)));
  }
  return owned;
}

}  // namespace platform::emulated
