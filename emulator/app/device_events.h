// What the page is told of on its event stream, and only when it changed:
// the screen (with the new screen), the journal (its newest entry), the
// device's parts that the panels show (which of them changed) and the data
// files (which of them changed). A read of the device changes none of them,
// so a read is never told of.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "emulator/web/web_screen.h"

namespace emulator {

class DeviceEvents {
 public:
  DeviceEvents(web::WebScreen& screen, std::filesystem::path dataFolder)
      : m_screen(screen), m_dataFolder(std::move(dataFolder)) {}
  // Called when a page opens its stream while no other is open: what the
  // device shows now is what later changes are told against.
  void PageOpened();
  // Called with the files of the device's folder that changed.
  void DeviceChanged(const std::set<std::filesystem::path>& paths);
  // Called with the data files (or folders) that changed.
  void FilesChanged(const std::set<std::filesystem::path>& paths);

 private:
  // Each part as the page reads it; the journal's newest entry as "journal".
  static std::map<std::string, std::string> ReadParts();

  web::WebScreen& m_screen;
  std::filesystem::path m_dataFolder;
  std::mutex m_mutex;
  std::map<std::string, std::string> m_parts;  // empty: no page was open
};

}  // namespace emulator
