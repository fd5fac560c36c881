#include "platform/create_process.h"

#include <filesystem>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/file.h"
#include "platform/journal.h"
#include "platform/text.h"

namespace platform {

namespace {

// A Kivanta program is installed as a link to its built binary.
bool IsKivantaProgram(std::u16string_view path) {
  std::optional<std::filesystem::path> host = emulated::HostPath(path);
  std::error_code error;
  return host && std::filesystem::is_symlink(*host, error);
}

}  // namespace

std::optional<ProcessInformation> CreateProcess(std::u16string_view applicationName,
                                                std::u16string_view commandLine,
                                                uint32_t creationFlags) {
  Journal("process", "CreateProcess " + emulated::JournalWord(applicationName) + " " +
                         emulated::JournalWord(commandLine) + " " + emulated::Hex(creationFlags));
  std::optional<uint32_t> attributes = GetFileAttributes(applicationName);
  // Only executables start; a document or a shortcut goes through the shell.
  if (!attributes || (*attributes & kFileAttributeDirectory) != 0 ||
      !platform::FoldCase(applicationName).ends_with(u".exe")) {
    return std::nullopt;
  }
  std::optional<int64_t> row;
  if (IsKivantaProgram(applicationName)) {
    emulated::Launch launch = emulated::LaunchProgram(applicationName, commandLine);
    if (!launch) {
      return std::nullopt;
    }
    // Recorded before the program can be reaped, while its pid is still its own.
    row = emulated::RecordLaunchedProcess(launch.pid, launch.journalSeq, applicationName,
                                          commandLine);
    // Nobody waits for a started program; this thread reaps it.
    std::thread([pid = launch.pid] { emulated::WaitProgram(pid); }).detach();
  } else {
    row = emulated::RecordSimulatedProcess(applicationName, commandLine);
  }
  if (!row) {
    return std::nullopt;
  }
  return ProcessInformation{*row};
}

}  // namespace platform
