// The commands of kivdevice, one source file each.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace emulator::cli {

// Where a command runs: in a kivdevice process of its own, or inside the
// daemon for the web screen, whose process must not take a command's bounds.
enum class CommandProcess { Own, Daemon };

// What the command line gave a command.
struct Invocation {
  std::optional<std::filesystem::path> root;  // --root, else KIV_DEVICE
  std::vector<std::string> args;              // the words after the command name
  std::filesystem::path programDir;           // the folder of the built programs
  std::ostream* err = nullptr;                // lines besides a failure; null: stderr
  CommandProcess process = CommandProcess::Own;
};

// Where a command writes lines about things that went wrong on the way.
std::ostream& ErrorStream(const Invocation& invocation);

// A failed command: its message goes to stderr, one line.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message, int exitCode = 2)
      : std::runtime_error(message), m_exitCode(exitCode) {}
  int exitCode() const { return m_exitCode; }

 private:
  int m_exitCode;
};

// Checks that the invocation names a usable device and makes it this
// process's device; throws CommandError otherwise.
std::filesystem::path OpenDevice(const Invocation& invocation);

// Takes "--json" out of the words; true when it was there.
bool TakeJsonOption(Invocation& invocation);

// Throws a usage error unless count lies in [low, high].
void ExpectArgs(const Invocation& invocation, size_t low, size_t high, const char* usage);

int InitCommand(const Invocation& invocation, std::ostream& out);
int ExecCommand(const Invocation& invocation, std::ostream& out);
int RegCommand(const Invocation& invocation, std::ostream& out);
int PathCommand(const Invocation& invocation, std::ostream& out);
int JournalCommand(const Invocation& invocation, std::ostream& out);
int ClockCommand(const Invocation& invocation, std::ostream& out);
int RadioCommand(const Invocation& invocation, std::ostream& out);
int CalendarCommand(const Invocation& invocation, std::ostream& out);
int ContactsCommand(const Invocation& invocation, std::ostream& out);
int PreviewCommand(const Invocation& invocation, std::ostream& out);
int StatesCommand(const Invocation& invocation, std::ostream& out);
int WhyCommand(const Invocation& invocation, std::ostream& out);
int SwitchesCommand(const Invocation& invocation, std::ostream& out);

}  // namespace emulator::cli
