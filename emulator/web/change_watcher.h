// Tells its owner when files in some folders change (device.db's write-ahead
// log, the programs' data files), a few at a time: a burst of writes gives
// one call. Sleeps in the kernel while nothing changes.
#pragma once

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace emulator::web {

class ChangeWatcher {
 public:
  // `recursive` folders are watched with the folders below them, also those
  // made later. `changed` runs on the watcher's thread.
  ChangeWatcher(std::vector<std::filesystem::path> folders,
                std::vector<std::filesystem::path> recursive, std::function<void()> changed);
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;
  ~ChangeWatcher();

  // False when the kernel offers no watching.
  bool ok() const { return m_inotify >= 0; }

 private:
  void Add(const std::filesystem::path& folder, bool recursive);
  void Run();
  // Reads what is queued; true when anything changed.
  bool Collect();

  std::function<void()> m_changed;
  int m_inotify = -1;
  int m_stop = -1;
  std::vector<std::pair<int, std::filesystem::path>> m_recursive;  // watch, folder
  std::thread m_thread;
};

}  // namespace emulator::web
