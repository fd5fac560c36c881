/*
 * Lists and ends device processes through the process table. Both functions read RunningProcesses
 * afresh, so a row whose host program has died drops out before it is listed or matched.
 */
#include "platform/toolhelp.h"

#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

std::u16string FileNameOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::vector<ProcessEntry32> CreateToolhelp32Snapshot() {
  std::vector<ProcessEntry32> entries;
  for (const emulated::ProcessRow& row : emulated::RunningProcesses()) {
    entries.push_back({row.pid, FileNameOf(row.module), row.module});
  }
  return entries;
}

bool TerminateProcess(int64_t processId, uint32_t exitCode) {
  std::u16string module;
  for (const emulated::ProcessRow& row : emulated::RunningProcesses()) {
    if (row.pid == processId) {
      module = row.module;
    }
  }
  // Journaled before the outcome is known, so a failed attempt leaves a line too. An id without a
  // running row appears as its number, as in "TerminateProcess 9999 0".
  Journal("process",
          "TerminateProcess " +
              (module.empty() ? std::to_string(processId) : emulated::JournalWord(module)) + " " +
              std::to_string(exitCode));
  return !module.empty() && emulated::EndProcess(processId);
}

}  // namespace platform
