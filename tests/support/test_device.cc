/*
 * Builds an emulated device in a temporary folder, makes it the device of the test process and
 * takes it down again in the destructor. The destructor clears the process's device root, so two
 * TestDevice objects must not overlap. Commands run as separate host processes, with their output
 * caught in files beside the device and read back once they end.
 */
#include "tests/support/test_device.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <atomic>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "emulator/setup/device_builder.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"

extern char** environ;

namespace kiv::test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / prefix).string() + "-XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code error;
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do.
  fs::remove_all(m_path, error);
}

TestDevice::TestDevice(std::string_view profile)
    : m_folder("kivdev"), m_root(m_folder.path() / "device") {
  // An empty string means success. If this throws, ~TestDevice does not run, but m_folder is
  // already built and its destructor removes the half-made device.
  std::string error = emulator::CreateDevice(m_root, profile, KIV_BIN_DIR);
  if (!error.empty()) {
    throw std::runtime_error("cannot build a test device: " + error);
  }
  platform::emulated::SetDeviceRoot(m_root);
  platform::emulated::SetProcessIdentity(u"\\Program Files\\Kivanta\\KivTools.exe", u"");
}

TestDevice::~TestDevice() {
  // Programs a test started (a background window, say) end with their device.
  platform::emulated::EndAllProcesses();
  // The root is cleared and the database closed before the files go: m_folder is destroyed only
  // after this body ends.
  platform::emulated::SetDeviceRoot(std::nullopt);
  platform::emulated::CloseDeviceDb();
}

fs::path TestDevice::HostPath(std::u16string_view devicePath) const {
  return platform::emulated::HostPath(devicePath).value_or(fs::path());
}

std::vector<std::string> TestDevice::NewJournalLines() {
  std::vector<std::string> lines = JournalLines(m_seenSeq);
  // Moving the mark makes the next call start after these lines: with 7 seen and 8 to 10 added, it
  // returns those three and the mark becomes 10. JournalLines alone leaves the mark as it is.
  m_seenSeq = LastJournalSeq();
  return lines;
}

std::vector<std::string> TestDevice::JournalLines(int64_t sinceSeq) const {
  std::vector<std::string> lines;
  for (const platform::emulated::JournalEntry& entry : platform::emulated::ReadJournal(sinceSeq)) {
    lines.push_back(entry.line);
  }
  return lines;
}

int64_t TestDevice::LastJournalSeq() const {
  return platform::emulated::LastJournalSeq();
}

int TestDevice::Run(std::string_view program, const std::vector<std::string>& words) const {
  std::vector<std::string> args = {"exec", std::string(program)};
  args.insert(args.end(), words.begin(), words.end());
  return Kivdevice(args).exitCode;
}

CommandResult TestDevice::Kivdevice(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {KivdevicePath().string(), "--root", m_root.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // The scratch folder is the parent of the device root, so the output files stay out of the
  // device's own tree.
  return RunHostCommand(argv, m_folder.path());
}

int SpawnHostCommand(std::vector<std::string> argv, const std::string& outFile,
                     const std::string& errFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv must hold at least a program path. The pointers lead
  // into argv's own strings, which live until this function returns. Failure comes back as the
  // return value, and the actions are destroyed before the throw.
  int rc = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  return pid;
}

CommandResult RunHostCommand(const std::vector<std::string>& argv, const fs::path& scratch) {
  static std::atomic<int> counter = 0;  // commands may run from several threads at once
  // The number keeps the files of parallel commands apart: command1.out and command1.err, then
  // command2.out and command2.err.
  std::string stem = (scratch / ("command" + std::to_string(++counter))).string();
  std::string outFile = stem + ".out";
  std::string errFile = stem + ".err";
  int pid = SpawnHostCommand(argv, outFile, errFile);
  CommandResult result;
  // Waiting comes before reading, so the files hold all that the program itself wrote.
  result.exitCode = platform::emulated::WaitProgram(pid);
  result.out = ReadAll(outFile);
  result.err = ReadAll(errFile);
  return result;
}

int StartHostSleeper() {
  char sleep[] = "/bin/sleep";
  char seconds[] = "60";
  char* argv[] = {sleep, seconds, nullptr};
  pid_t pid = -1;
  // Returns without waiting; the process ends by itself after 60 seconds unless it is killed
  // sooner.
  return ::posix_spawn(&pid, sleep, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

fs::path KivdevicePath() {
  return fs::path(KIV_BIN_DIR) / "kivdevice";
}

}  // namespace kiv::test
