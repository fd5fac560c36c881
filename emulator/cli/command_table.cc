/*
 * Maps command names to their handlers and runs one command with its output captured in strings
 * instead of written to the terminal. RunCommand looks the first word up with FindCommand, builds
 * an Invocation from the rest and turns exceptions derived from std::exception into an error line
 * and an exit code.
 */
#include "emulator/cli/command_table.h"

#include <map>
#include <sstream>

#include "emulator/cli/process_commands.h"
#include "emulator/cli/screen_commands.h"

namespace emulator::cli {

Command FindCommand(std::string_view name) {
  // std::less<> lets find take the string_view directly, without building a std::string for each
  // lookup.
  static const std::map<std::string, Command, std::less<>> commands = {
      {"init", InitCommand},         {"exec", ExecCommand},
      {"reg", RegCommand},           {"path", PathCommand},
      {"journal", JournalCommand},   {"clock", ClockCommand},
      {"radio", RadioCommand},       {"calendar", CalendarCommand},
      {"contacts", ContactsCommand}, {"wait-idle", WaitIdleCommand},
      {"windows", WindowsCommand},   {"screen", ScreenCommand},
      {"tap", TapCommand},           {"type", TypeCommand},
      {"key", KeyCommand},           {"poweroff", PoweroffCommand},
      {"wakeups", WakeupsCommand},   {"start", StartCommand},
      {"preview", PreviewCommand},   {"states", StatesCommand}};
  auto found = commands.find(name);
  return found == commands.end() ? nullptr : found->second;
}

CommandOutput RunCommand(const std::vector<std::string>& words, const std::filesystem::path& root,
                         const std::filesystem::path& programDir) {
  CommandOutput output;
  Command command = words.empty() ? nullptr : FindCommand(words[0]);
  if (command == nullptr) {
    return {2, "", "kivdevice: unknown command"};
  }
  std::ostringstream out;
  std::ostringstream err;
  Invocation invocation;
  invocation.root = root;
  invocation.args.assign(words.begin() + 1, words.end());
  invocation.programDir = programDir;
  invocation.err = &err;
  try {
    output.exitCode = command(invocation, out);
  } catch (const CommandError& error) {
    err << "kivdevice: " << error.what() << "\n";
    output.exitCode = error.exitCode();
  } catch (const std::exception& error) {
    err << "kivdevice: " << error.what() << "\n";
    output.exitCode = 2;
  }
  // Read after the handlers, so lines written before a failure are kept beside its error.
  output.out = out.str();
  output.err = err.str();
  return output;
}

}  // namespace emulator::cli
