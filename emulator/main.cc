// kivdevice: the operator's command line for emulated devices.
#include <cstdlib>
#include <iostream>
#include <map>

#include "emulator/cli/command.h"
#include "emulator/cli/process_commands.h"
#include "emulator/cli/screen_commands.h"

namespace {

using emulator::cli::CommandError;
using emulator::cli::Invocation;

using Command = int (*)(const Invocation&, std::ostream&);

// The table is built on the first call and shared by later ones, so the iterator from find() and
// the end() it is compared with belong to the same map.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"init", emulator::cli::InitCommand},         {"exec", emulator::cli::ExecCommand},
      {"reg", emulator::cli::RegCommand},           {"path", emulator::cli::PathCommand},
      {"journal", emulator::cli::JournalCommand},   {"clock", emulator::cli::ClockCommand},
      {"radio", emulator::cli::RadioCommand},       {"calendar", emulator::cli::CalendarCommand},
      {"contacts", emulator::cli::ContactsCommand}, {"wait-idle", emulator::cli::WaitIdleCommand},
      {"windows", emulator::cli::WindowsCommand},   {"screen", emulator::cli::ScreenCommand},
      {"tap", emulator::cli::TapCommand},           {"type", emulator::cli::TypeCommand},
      {"key", emulator::cli::KeyCommand},           {"poweroff", emulator::cli::PoweroffCommand},
      {"wakeups", emulator::cli::WakeupsCommand},   {"start", emulator::cli::StartCommand},
      {"preview", emulator::cli::PreviewCommand},   {"states", emulator::cli::StatesCommand}};
  return commands;
}

// Asks Linux for the link to the running executable. If the link can't be read, the error code
// keeps this from throwing and the result is an empty path.
std::filesystem::path ProgramDir() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

int Run(int argc, char** argv) {
  Invocation invocation;
  // Read before the options, so that --root overrides the environment; an empty variable counts as
  // unset.
  if (const char* env = std::getenv("KIV_DEVICE"); env != nullptr && *env != '\0') {
    invocation.root = env;
  }
  int i = 1;
  // Only options ahead of the command word are taken here. The first argument without a leading
  // dash ends the loop, and dashed words after it go to the command.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      emulator::cli::PrintHelp(std::cout);
      return 0;
    }
    // The value is taken even if it starts with a dash. A --root with nothing after it falls
    // through to the unknown option error.
    if (option == "--root" && i + 1 < argc) {
      invocation.root = argv[++i];
    } else if (option.starts_with("--root=")) {
      invocation.root = option.substr(7);
    } else {
      throw CommandError("unknown option '" + option + "' (see kivdevice --help)");
    }
  }
  if (i == argc) {
    throw CommandError("no command (see kivdevice --help)");
  }
  auto command = Commands().find(argv[i]);
  if (command == Commands().end()) {
    throw CommandError("unknown command '" + std::string(argv[i]) + "' (see kivdevice --help)");
  }
  // The command word itself is left out: for "kivdevice --root d clock set X", i is 3 and args
  // become "set" and "X". With no further words the range is empty.
  invocation.args.assign(argv + i + 1, argv + argc);
  invocation.programDir = ProgramDir();
  return command->second(invocation, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const CommandError& error) {
    // Handled ahead of std::exception because this error brings its own exit code, while other
    // failures end with 2.
    std::cerr << "kivdevice: " << error.what() << "\n";
    return error.exitCode();
  } catch (const std::exception& error) {
    std::cerr << "kivdevice: " << error.what() << "\n";
    return 2;
  }
}
