// Starts Kivanta programs as device processes: the host binary behind a
// device path, with the device and its identity in the environment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::emulated {

struct Launch {
  int pid = -1;            // host process id, -1 when nothing was started
  std::string error;       // why nothing was started
  int64_t journalSeq = 0;  // the newest journal entry before it started
  explicit operator bool() const { return pid > 0; }
};

// Where started programs write their errors, under the device root.
inline constexpr std::string_view kProgramLog = "programs.log";

// Runs the program that the device path links to (a Kivanta program is a
// link to a built binary) with KIV_DEVICE, KIV_MODULE (the device path) and
// KIV_CMDLINE set, its input and output on /dev/null and its errors appended
// to kProgramLog. Any other file is not run here.
Launch LaunchProgram(std::u16string_view devicePath, std::u16string_view commandLine);

// Waits for a launched program: its exit code, 128 + the signal that ended
// it, or -1 when pid is not a child of this process.
int WaitProgram(int pid);

// A command line from which SplitCommandLine gives the words back: words
// with blanks, and empty words, are quoted. A word cannot hold a double
// quote (the device's command line has no way to carry one).
std::u16string JoinCommandLine(const std::vector<std::u16string>& words);

}  // namespace platform::emulated
