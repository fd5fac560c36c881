/*
 * Starts a program on the emulated device and records it as a row in the device database. A
 * request is journaled first, then checked against the file it names; what passes is either
 * launched on the host or only recorded as simulated. The row's id, not the host's process number,
 * goes back to the caller as the process id. A launched program is waited for on a thread of its
 * own, so the caller is not held up.
 */
#include "platform/create_process.h"

#include <filesystem>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "platform/emulated/device_clock.h"
#include "platform/emulated/device_db.h"
#include "platform/emulated/device_root.h"
#include "platform/emulated/launcher.h"
#include "platform/emulated/service_text.h"
#include "platform/file.h"
#include "platform/journal.h"
#include "platform/text.h"

namespace platform {

namespace {

// Gives the new row's id, or nothing when the database does not open or the insert fails. Without
// a host process, host_pid is left unbound and the state is "simulated" instead of "running".
std::optional<int64_t> AddProcessRow(std::optional<int> hostPid, std::u16string_view module,
                                     std::u16string_view commandLine) {
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  if (!db) {
    return std::nullopt;
  }
  emulated::Statement insert = db->Prepare(
      "INSERT INTO process(host_pid, module, command_line, started, state) "
      "VALUES (?, ?, ?, ?, ?)");
  if (hostPid) {
    insert.Bind(1, int64_t{*hostPid});
  }
  insert.Bind(2, WideToMultiByte(module))
      .Bind(3, WideToMultiByte(commandLine))
      .Bind(4, static_cast<int64_t>(emulated::DeviceNow()))
      .Bind(5, hostPid ? "running" : "simulated");
  if (!insert.Run()) {
    return std::nullopt;
  }
  return db->LastInsertId();
}

// A Kivanta program is installed as a link to its built binary.
bool IsKivantaProgram(std::u16string_view path) {
  std::optional<std::filesystem::path> host = emulated::HostPath(path);
  std::error_code error;
  // Looks at the link itself, not at its target; with the error code, a path that cannot be looked
  // up gives false instead of an exception.
  return host && std::filesystem::is_symlink(*host, error);
}

}  // namespace

std::optional<ProcessInformation> CreateProcess(std::u16string_view applicationName,
                                                std::u16string_view commandLine,
                                                uint32_t creationFlags) {
  Journal("process", "CreateProcess " + emulated::JournalWord(applicationName) + " " +
                         emulated::JournalWord(commandLine) + " " + emulated::Hex(creationFlags));
  // Checked before anything is launched, so a refused request leaves a journal line but no process
  // row.
  std::optional<uint32_t> attributes = GetFileAttributes(applicationName);
  // Only executables start; a document or a shortcut goes through the shell.
  if (!attributes || (*attributes & kFileAttributeDirectory) != 0 ||
      !platform::FoldCase(applicationName).ends_with(u".exe")) {
    return std::nullopt;
  }
  // Stays empty for a program that is only simulated.
  std::optional<int> hostPid;
  if (IsKivantaProgram(applicationName)) {
    emulated::Launch launch = emulated::LaunchProgram(applicationName, commandLine);
    if (!launch) {
      return std::nullopt;
    }
    hostPid = launch.pid;
    // Nobody waits for a started program; this thread reaps it.
    std::thread([pid = launch.pid] { emulated::WaitProgram(pid); }).detach();
  }
  std::optional<int64_t> row = AddProcessRow(hostPid, applicationName, commandLine);
  if (!row) {
    return std::nullopt;
  }
  return ProcessInformation{*row};
}

}  // namespace platform
