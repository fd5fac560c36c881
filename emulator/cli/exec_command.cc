#include <iostream>
#include <optional>
#include <thread>

#include "common/text.h"
#include "emulator/cli/command.h"
#include "emulator/cli/process_commands.h"
#include "emulator/setup/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/state_watch.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/process/process_table.h"

namespace emulator::cli {

namespace {

// A look again where no change woke the wait: a safety net only.
constexpr auto kSafetyLook = std::chrono::milliseconds(100);

// A program of the Kivanta folder by its name, any other by its device path.
std::u16string ProgramPath(const std::string& program) {
  std::u16string name = platform::MultiByteToWide(program);
  if (name.starts_with(u"\\")) {
    return name;
  }
  if (!kiv::ToLower(name).ends_with(u".exe")) {
    name += u".exe";
  }
  return std::u16string(kProgramFolder) + u'\\' + name;
}

// The program's exit code once it has ended; none when it settled in its
// message loop and keeps running (a background window, an open dialog).
// Throws when it has done neither in time: a caller must not hang on it.
// Wakes when the program writes its state or ends.
std::optional<int> WaitEndOrSettled(int pid, const std::u16string& path,
                                    const std::filesystem::path& root) {
  using platform::emulated::StateWatch;
  auto deadline = std::chrono::steady_clock::now() + kDefaultIdleTimeout;
  StateWatch* watch = platform::emulated::ThreadStateWatch(root / "run");
  platform::emulated::IdleWaitScope counted;  // its changes then wake the watch
  while (true) {
    if (watch != nullptr) {
      watch->TakeChanges();  // a change from here on wakes the wait below
    }
    if (std::optional<int> code = platform::emulated::PollProgram(pid)) {
      return code;
    }
    if (platform::emulated::GetProcessState(pid) == platform::emulated::ProcessState::Idle) {
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      throw CommandError(platform::WideToMultiByte(path) + " neither ended nor settled in " +
                             std::to_string(kDefaultIdleTimeout.count()) + " s",
                         1);
    }
    if (watch != nullptr) {
      watch->Wait(pid, kSafetyLook);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

}  // namespace

int ExecCommand(const Invocation& invocation, std::ostream&) {
  if (invocation.args.empty()) {
    throw CommandError("usage: kivdevice --root DIR exec PROGRAM|PATH [WORD...]");
  }
  std::filesystem::path root = OpenDevice(invocation);
  std::vector<std::u16string> words;
  for (size_t i = 1; i < invocation.args.size(); ++i) {
    if (invocation.args[i].find('"') != std::string::npos) {
      throw CommandError(
          "a word cannot hold a double quote: the device's command line has no "
          "way to carry one");
    }
    words.push_back(platform::MultiByteToWide(invocation.args[i]));
  }
  std::u16string path = ProgramPath(invocation.args[0]);
  std::u16string commandLine = platform::emulated::JoinCommandLine(words);
  platform::emulated::Launch launch = platform::emulated::LaunchProgram(path, commandLine);
  if (!launch) {
    throw CommandError(launch.error, 1);
  }
  // Busy from the start, so that the program counts before its loop runs.
  platform::emulated::RegisterDeviceProcess(launch.pid);
  platform::emulated::RecordLaunchedProcess(launch.pid, launch.journalSeq, path, commandLine);
  std::optional<int> code = WaitEndOrSettled(launch.pid, path, root);
  if (code && *code != 0) {
    ErrorStream(invocation) << "kivdevice: " << platform::WideToMultiByte(path)
                            << " ended with exit code " << *code << " (its errors are in "
                            << (root / platform::emulated::kProgramLog).string() << ")\n";
  }
  WaitForIdleDevice(kDefaultIdleTimeout);
  return 0;
}

}  // namespace emulator::cli
