#include "platform/emulated/process/launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"

extern char** environ;

namespace platform::emulated {

namespace {

bool IsIdentityVariable(std::string_view entry) {
  for (std::string_view name : {"KIV_DEVICE=", "KIV_MODULE=", "KIV_CMDLINE="}) {
    if (entry.starts_with(name)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> ChildEnvironment(const std::filesystem::path& root,
                                          std::u16string_view devicePath,
                                          std::u16string_view commandLine) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsIdentityVariable(*entry)) {
      env.emplace_back(*entry);
    }
  }
  env.push_back("KIV_DEVICE=" + std::filesystem::absolute(root).string());
  env.push_back("KIV_MODULE=" + WideToMultiByte(devicePath));
  env.push_back("KIV_CMDLINE=" + WideToMultiByte(commandLine));
  return env;
}

// The host binary of a Kivanta program, or why the path is not one.
std::string ResolveProgram(std::u16string_view devicePath, std::filesystem::path& binary) {
  std::string shown = WideToMultiByte(devicePath);
  std::optional<std::filesystem::path> host = HostPath(devicePath);
  if (!host) {
    return shown + ": not a path on the device";
  }
  struct stat info {};
  if (::lstat(host->c_str(), &info) != 0) {
    return shown + ": no such file on the device";
  }
  if (!S_ISLNK(info.st_mode)) {
    return shown + ": not a Kivanta program";
  }
  if (::stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      ::access(host->c_str(), X_OK) != 0) {
    std::error_code error;
    return shown + ": its program " + std::filesystem::read_symlink(*host, error).string() +
           " is missing or not executable";
  }
  binary = *host;
  return {};
}

}  // namespace

Launch LaunchProgram(std::u16string_view devicePath, std::u16string_view commandLine) {
  std::optional<std::filesystem::path> root = DeviceRoot();
  if (!root) {
    return {-1, "no device: set KIV_DEVICE or give --root"};
  }
  std::filesystem::path binary;
  if (std::string error = ResolveProgram(devicePath, binary); !error.empty()) {
    return {-1, error};
  }
  std::vector<std::string> env = ChildEnvironment(*root, devicePath, commandLine);
  std::vector<char*> envp;
  for (std::string& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string path = binary.string();
  char* argv[] = {path.data(), nullptr};
  // A program may outlive whoever started it (the background process does):
  // it must hold none of the starter's streams open, or a starter that reads
  // them to their end never returns. Its errors go to the device's own log.
  std::string errorLog = (*root / kProgramLog).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(),
                                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0600);
  // Host pids come round again: the journal tells this program's entries
  // from an earlier one's with the same pid by where it started.
  const int64_t journalSeq = LastJournalSeq();
  CommitBurst();  // the program starts on what this one wrote
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    return {-1, WideToMultiByte(devicePath) + ": " + std::strerror(rc)};
  }
  // Busy until its message loop says otherwise, so an idle wait cannot end
  // before the program got going.
  RegisterDeviceProcess(static_cast<int>(pid));
  return {static_cast<int>(pid), {}, journalSeq};
}

int WaitProgram(int pid) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != pid) {
    return -1;
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& words) {
  std::u16string line;
  for (const std::u16string& word : words) {
    if (!line.empty()) {
      line += u' ';
    }
    bool quote = word.empty() || word.find_first_of(u" \t") != std::u16string::npos;
    line += quote ? u'"' + word + u'"' : word;
  }
  return line;
}

}  // namespace platform::emulated
