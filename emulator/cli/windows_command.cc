/*
 * Lists the desktop's child windows with handle, owning program and title, by matching each
 * window's pid against the table of running processes.
 */
#include <map>

#include "emulator/cli/process_commands.h"
#include "platform/codepage.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/service_text.h"

namespace emulator::cli {

namespace {

// Host pid to the device path of the program, for the processes in the table.
std::map<int, std::u16string> ProgramsByHostPid() {
  std::map<int, std::u16string> programs;
  for (const platform::emulated::ProcessRow& row : platform::emulated::RunningProcesses()) {
    // A host pid of 0 cannot identify a process, so such rows stay out of the map.
    if (row.hostPid != 0) {
      programs[row.hostPid] = row.module;
    }
  }
  return programs;
}

}  // namespace

int WindowsCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 0, 0, "windows");
  OpenDevice(invocation);
  using namespace platform::emulated;
  std::map<int, std::u16string> programs = ProgramsByHostPid();
  for (platform::Hwnd hwnd : ChildWindows(kDesktopWindow)) {
    std::optional<WindowRow> row = ReadWindowRow(hwnd);
    // A window can be gone between the listing and this read; it is skipped rather than reported
    // as an error.
    if (!row) {
      continue;
    }
    auto program = programs.find(row->pid);
    // A window whose pid has no entry in the map still gets a line, for example with "pid:1234" in
    // place of the program.
    std::string process = program != programs.end() ? JournalWord(program->second)
                                                    : "pid:" + std::to_string(row->pid);
    out << Hex(static_cast<uint32_t>(hwnd)) << " " << process << " " << JournalWord(row->title)
        << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
