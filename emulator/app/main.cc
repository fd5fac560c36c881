// kivdevice: the operator's command line for emulated devices.
#include <cstdlib>
#include <iostream>

#include "emulator/app/commands.h"
#include "emulator/cli/command.h"

namespace {

using emulator::cli::CommandError;
using emulator::cli::Invocation;

// An unreadable link gives an empty path and no exception.
std::filesystem::path ProgramDir() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

int Run(int argc, char** argv) {
  Invocation invocation;
  // Read before the options, so that --root wins over the environment; an empty variable counts as
  // unset.
  if (const char* env = std::getenv("KIV_DEVICE"); env != nullptr && *env != '\0') {
    invocation.root = env;
  }
  int i = 1;
  // Only options ahead of the command are read here; the first word without a dash ends the loop,
  // and later options are the command's own.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      emulator::cli::PrintHelp(std::cout);
      return 0;
    }
    // A --root with no word after it falls through to the unknown option error.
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
  const emulator::cli::CommandEntry* command = emulator::cli::FindCommand(argv[i]);
  if (command == nullptr) {
    throw CommandError("unknown command '" + std::string(argv[i]) + "' (see kivdevice --help)");
  }
  // With "--root d reg get", i stops at 3 on "reg", and args holds just "get".
  invocation.args.assign(argv + i + 1, argv + argc);
  invocation.programDir = ProgramDir();
  return command->handler(invocation, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const CommandError& error) {
    std::cerr << "kivdevice: " << error.what() << "\n";
    return error.exitCode();
  } catch (const std::exception& error) {
    std::cerr << "kivdevice: " << error.what() << "\n";
    return 2;
  }
}
