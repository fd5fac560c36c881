// A fresh emulated device per test, in a temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::test {

// What a host program printed and how it ended.
struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A fresh folder under the temporary folder, removed with its contents by
// the destructor.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "kivtest");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Builds a device from a profile and makes it this process's device, with
// the identity of \Program Files\Kivanta\KivTools.exe. The destructor
// removes it. Throws std::runtime_error when the device cannot be built.
class TestDevice {
 public:
  explicit TestDevice(std::string_view profile = "standard");
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;
  ~TestDevice();

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path HostPath(std::u16string_view devicePath) const;

  // Journal lines ("CALL ARGS", without sequence, time and process) after
  // sinceSeq.
  std::vector<std::string> JournalLines(int64_t sinceSeq = 0) const;
  int64_t LastJournalSeq() const;
  // The journal lines since the previous call (since the device was built
  // on the first one).
  std::vector<std::string> NewJournalLines();

  // kivdevice --root ROOT exec program words...: its exit code.
  int Run(std::string_view program, const std::vector<std::string>& words = {}) const;
  // kivdevice --root ROOT args...
  CommandResult Kivdevice(const std::vector<std::string>& args) const;

 private:
  TempFolder m_folder;  // the device and the output of commands
  std::filesystem::path m_root;
  int64_t m_seenSeq = 0;
};

// Runs a host program (argv[0] is its path) without a shell and waits.
CommandResult RunHostCommand(const std::vector<std::string>& argv,
                             const std::filesystem::path& scratchFolder);

// Starts a host program (argv[0] is its path) without a shell, its output
// and errors into the two files; its host pid. Throws when it cannot start.
int SpawnHostCommand(std::vector<std::string> argv, const std::string& outFile,
                     const std::string& errFile);

// A host process (sleep 60) that stands for a running program; -1 when it
// cannot start.
int StartHostSleeper();

// The built kivdevice.
std::filesystem::path KivdevicePath();

}  // namespace kiv::test
