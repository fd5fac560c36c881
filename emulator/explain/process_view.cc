/*
 * Joins two tables of the emulated device, its running processes and its desktop's child windows,
 * into one Json value, and prints that value as text. ProcessesJson builds the process entries
 * first, then hands each window to its owner by host pid. FormatProcesses reads only the finished
 * Json, so it needs no device.
 */
#include "emulator/explain/process_view.h"

#include <map>

#include "platform/codepage.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/service_text.h"

namespace emulator {

namespace {

namespace em = platform::emulated;
using platform::WideToMultiByte;

// A row without a host pid has nothing to ask about, so it is answered before GetProcessState is
// called. Ended leaves the switch for the last return.
std::string StateOf(const em::ProcessRow& row) {
  if (row.hostPid == 0) {
    return "simulated";
  }
  switch (em::GetProcessState(row.hostPid)) {
    case em::ProcessState::Idle:
      return "idle";
    case em::ProcessState::Busy:
      return "busy";
    case em::ProcessState::Ended:
      break;
  }
  return "ended";
}

Json WindowJson(const em::WindowRow& row) {
  return {{"handle", em::Hex(static_cast<uint32_t>(row.hwnd))},
          {"title", WideToMultiByte(row.title)},
          {"class", WideToMultiByte(row.className)},
          {"visible", row.visible},
          {"rect", {row.rect.left, row.rect.top, row.rect.right, row.rect.bottom}}};
}

}  // namespace

Json ProcessesJson() {
  Json processes = Json::array();
  // Holds positions in the array, not references, which a later push_back could make stale.
  // Simulated processes stay out, as they would all share the key 0.
  std::map<int, size_t> byHostPid;
  for (const em::ProcessRow& row : em::RunningProcesses()) {
    if (row.hostPid != 0) {
      byHostPid[row.hostPid] = processes.size();
    }
    processes.push_back({{"pid", row.pid},
                         {"hostPid", row.hostPid},
                         {"program", WideToMultiByte(row.module)},
                         {"commandLine", WideToMultiByte(row.commandLine)},
                         {"state", StateOf(row)},
                         {"windows", Json::array()}});
  }
  Json windows = Json::array();
  for (platform::Hwnd hwnd : em::ChildWindows(em::kDesktopWindow)) {
    std::optional<em::WindowRow> row = em::ReadWindowRow(hwnd);
    // A window can vanish between the listing and this read; it is then skipped.
    if (!row) {
      continue;
    }
    Json window = WindowJson(*row);
    auto owner = byHostPid.find(row->pid);
    if (owner != byHostPid.end()) {
      // The copy under the process is taken before "program" is added, so only the entry in the
      // flat list carries that key.
      processes[owner->second]["windows"].push_back(window);
      window["program"] = processes[owner->second]["program"];
    } else {
      window["program"] = "pid:" + std::to_string(row->pid);  // a visitor, as a test is
    }
    windows.push_back(std::move(window));
  }
  return {{"processes", processes}, {"windows", windows}};
}

// Walks the windows through their processes, so a window filed under "pid:..." appears in the Json
// only. A hidden window's line ends in "hidden".
std::string FormatProcesses(const Json& all) {
  std::string out;
  for (const Json& process : all["processes"]) {
    out += std::to_string(process["pid"].get<int64_t>()) + " " +
           process["state"].get<std::string>() + " \"" + process["program"].get<std::string>() +
           "\"";
    const std::string words = process["commandLine"];
    out += words.empty() ? "\n" : " " + words + "\n";
    for (const Json& window : process["windows"]) {
      out += "  " + window["handle"].get<std::string>() + " \"" +
             window["title"].get<std::string>() + "\"" +
             (window["visible"].get<bool>() ? "" : " hidden") + "\n";
    }
  }
  return out;
}

}  // namespace emulator
