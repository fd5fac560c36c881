#include <iostream>

#include "common/text.h"
#include "emulator/cli/command.h"
#include "emulator/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/launcher.h"

namespace emulator::cli {

namespace {

std::u16string ProgramPath(const std::string& program) {
  std::u16string name = platform::MultiByteToWide(program);
  if (!kiv::ToLower(name).ends_with(u".exe")) {
    name += u".exe";
  }
  return std::u16string(kProgramFolder) + u'\\' + name;
}

}  // namespace

int ExecCommand(const Invocation& invocation, std::ostream&) {
  if (invocation.args.empty()) {
    throw CommandError("usage: kivdevice --root DIR exec PROGRAM [WORD...]");
  }
  OpenDevice(invocation);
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
  platform::emulated::Launch launch =
      platform::emulated::LaunchProgram(path, platform::emulated::JoinCommandLine(words));
  if (!launch) {
    throw CommandError(launch.error, 1);
  }
  int code = platform::emulated::WaitProgram(launch.pid);
  if (code != 0) {
    std::cerr << "kivdevice: " << platform::WideToMultiByte(path) << " ended with exit code "
              << code << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
