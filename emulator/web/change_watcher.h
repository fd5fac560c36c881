// Tells its owner which files in some folders changed (device.db's write-ahead
// log, the programs' data files), a few at a time: a burst of writes gives
// one call. Only what was written, made, removed or renamed counts: a file
// opened for writing and closed unwritten (a reader's mapping, SQLite's
// open of the database) is no change. Sleeps in the kernel while nothing
// changes.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace emulator::web {

class ChangeWatcher {
 public:
  // `recursive` folders are watched with the folders below them, also those
  // made later. `changed` runs on the watcher's thread with the paths that
  // changed (a folder's path with a trailing separator, so no file name,
  // when it changed as a whole or changes were lost).
  using Changed = std::function<void(const std::set<std::filesystem::path>&)>;
  ChangeWatcher(std::vector<std::filesystem::path> folders,
                std::vector<std::filesystem::path> recursive, Changed changed);
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;
  ~ChangeWatcher();

  // False when the kernel offers no watching.
  bool ok() const { return m_inotify >= 0; }

 private:
  void Add(const std::filesystem::path& folder, bool recursive);
  void Run();
  // Reads what is queued into `changed`; true when anything changed.
  bool Collect(std::set<std::filesystem::path>& changed);

  Changed m_changed;
  int m_inotify = -1;
  int m_stop = -1;
  std::vector<std::pair<int, std::filesystem::path>> m_folders;  // watch, folder
  std::vector<int> m_recursive;                                  // watches
  std::thread m_thread;
};

}  // namespace emulator::web
