// Every command of kivdevice in one table: the help lists it and the
// command line dispatches through it, so the two cannot drift apart.
#include "emulator/app/commands.h"

#include <sstream>

#include <algorithm>

#include "emulator/cli/process_commands.h"
#include "emulator/cli/screen_commands.h"

namespace emulator::cli {

namespace {

// Each entry holds the name, the handler and the help text, in the order the help prints them. A
// name must be unique, since the lookup stops at the first match and a second entry of that name
// could not be reached. The help text must begin with two spaces and the name, followed by a space
// or a line break, as the table's test checks, and must end with a line break because the help
// adds none. A new entry is not open to the web page until its name is also in kPageCommands in
// device_api.cc.
constexpr CommandEntry kCommands[] = {
    {"init", InitCommand,
     R"(  init [--profile NAME] [--force]
      Builds a fresh device from a profile (default: standard) in DIR, which
      must be missing or empty. --force first wipes DIR when it holds a
      device; a folder that is not a device is never wiped.
)"},
    {"exec", ExecCommand,
     R"(  exec PROGRAM|PATH [WORD...]
      Starts \Program Files\Kivanta\PROGRAM.exe (or the device program at
      PATH, e.g. \Windows\BtTray.exe) with the words as its command line
      and waits until it has ended or settled in its message loop, and the
      device is idle. Exit 0 when it started; exit 1 when it did neither
      within 30 s.
)"},
    {"wait-idle", WaitIdleCommand,
     R"(  wait-idle [--timeout SECONDS]
      Waits until every device process has ended or waits in its message
      loop with nothing to do (default 30 s; exit 1 naming the process
      still busy).
)"},
    {"windows", WindowsCommand,
     R"(  windows
      One top-level window a line: handle, process, title.
)"},
    {"screen", ScreenCommand,
     R"(  screen [--json]
      The visible windows, topmost first, with their controls: text, style,
      place on the screen, state and items.
)"},
    {"tap", TapCommand,
     R"(  tap X Y [--control] [--double]
      A finger at a screen point (with the Control key held, or twice), then
      waits for the device to settle. Exit 1 when no window is there.
)"},
    {"type", TypeCommand,
     R"(  type TEXT
      Types the text into the control that has the focus, then settles.
)"},
    {"key", KeyCommand,
     R"(  key return|escape|back|up|down|left|right|home|end|delete [--shift]
      Presses a key for the control that has the focus, then settles.
)"},
    {"close", CloseCommand,
     R"(  close TITLE
      Sends the close message (WM_CLOSE, journaled) to the top-level window
      of that title, as its close box would, then settles. Exit 1 when no
      window has the title.
)"},
    {"wakeups", WakeupsCommand,
     R"(  wakeups [--json]
      The pending run-at-time requests: device path and time, a line each.
)"},
    {"poweroff", PoweroffCommand,
     R"(  poweroff
      Ends every process of the device, as switching the phone off would.
)"},
    {"states", StatesCommand,
     R"(  states [--json]
      The device states (volumes, radios, display, password, ...) as the
      emulated services keep them: name and value, a line each.
)"},
    {"radio", RadioCommand,
     R"(  radio incoming NUMBER | ring | answer | hangup | dial NUMBER | cell LAC CID | state [--json]
      Drives the emulated radio: an incoming call (a ring and the caller's
      number; "" for a withheld number), one more ring, answer, hang up, an
      outgoing call, the serving cell, or prints the radio's state. Exit 1
      when the call state does not allow the verb.
)"},
    {"calendar", CalendarCommand,
     R"(  calendar add --start "YYYY-MM-DD HH:MM" --end "YYYY-MM-DD HH:MM" [--busy 0-3]
               [--categories TEXT] [--allday]
               [--repeat daily|weekly --until YYYY-MM-DD] [--subject TEXT]
      Adds an appointment (busy 2 unless given) and prints its id. A daily
      or weekly series has an occurrence on every day or week up to --until.
  calendar list [--json]
      One appointment a line: id, start, end, busy status, all-day,
      categories, repeat, subject.
      An imported event is one line, with how many occurrences it has and
      the file it came from.
  calendar rm ID | rm --file NAME | rm --event UID
      Removes an appointment, everything imported from the file of that
      name, or every occurrence of an imported event; exit 1 when there is
      nothing to remove.
  calendar import [--json] FILE.ics
      Adds every event of an iCalendar file as appointments, recurring ones
      as their occurrences from 31 days before to 400 days after the
      device's today, in the device's local time, all in one go or none.
      An event that is here already (the same UID, from an earlier import)
      is replaced, not added twice. Prints how many it added, how many it
      replaced and which events it skipped, or why the file is refused (it
      may take 60 s of processor time and 3 GB).
  calendar occurrences --from YYYY-MM-DD --to YYYY-MM-DD [--json]
      The appointments and occurrences of series on those days, as the
      programs see them, in start order: start, end, busy status,
      categories, subject.
)"},
    {"contacts", ContactsCommand,
     R"(  contacts add --first F --last L [--home N] [--mobile N] [--business N]
               [--home2 N] [--car N]
      Adds a contact with its telephone numbers and prints its id.
  contacts list [--json]
      One contact a line: id, first and last name, the numbers it has.
  contacts import [--json] FILE.vcf
      Adds every named card of a vCard file (2.1, 3.0, 4.0) as a contact,
      its numbers on the device's five; all in one go or none.
)"},
    {"reg", RegCommand,
     R"(  reg get HIVE KEY [VALUE]
      Prints "TYPE DATA" of a value (the default value when VALUE is
      omitted); exit 1 when the key or value is missing.
  reg set HIVE KEY VALUE TYPE DATA
      Writes a value, creating the key. TYPE: REG_DWORD (decimal or 0x
      hex), REG_SZ (text), REG_BINARY (hex bytes, e.g. 00ff).
  reg dump [HIVE [KEY]]
      One line per value: hive, key, name, type, data.
)"},
    {"path", PathCommand,
     R"(  path DEVICEPATH
      Prints the host path of a device path.
)"},
    {"journal", JournalCommand,
     R"(  journal [--since SEQ] [--json]
      One entry a line: SEQ TIME PID CALL ARGS...
)"},
    {"clock", ClockCommand,
     R"(  clock show | set "YYYY-MM-DD HH:MM:SS" | offset MILLISECONDS | real
      Shows the device clock, freezes it at a time, runs it at host time
      plus an offset, or at host time.
  clock advance DURATION [--timeout SECONDS]
      Moves a frozen clock on by DURATION (90s, 25m, 2h, 3d, 1h30m; at most
      366d), starting each program whose run-at-time request falls due on
      the way at its time, in order, and waiting for the device to be idle
      after each (default 30 s; exit 1 naming the process still busy).
      Refused under a running clock.
)"},
    {"start", StartCommand,
     R"(  start [--http ADDRESS:PORT]
      Runs the device in the foreground until Ctrl-C or SIGTERM: starts
      programs at their run-at-time requests (those that fell due while it
      was stopped at once) and rings an incoming call every 4 s until it is
      answered or hung up. One per device. --http serves the web screen on
      a loopback address (port 0: any free one) and prints its address,
      which holds the access token every request must carry.
)"},
    {"preview", PreviewCommand,
     R"(  preview [--days N] [--json]
      Runs a copy of the device N days ahead (default 7) under a frozen
      clock and prints every mode change: time, old and new mode, and its
      cause. The device itself is not touched.
)"},
    {"why", WhyCommand,
     R"(  why [--days N] [--timeline] [--json]
      Why the device is in its mode: the current mode, the hold and when it
      ends, the last switch with its time and cause, the next switch with
      its time, mode and cause, and the switch rules that do not do what
      they seem to. A copy of the device runs ahead until the next switch
      and the hold's end, at most N days (default 7); --timeline runs it
      all N days and lists every switch on the way.
)"},
};

}  // namespace

// The span refers to the constant array itself, so it and the entries in it stay valid for as long
// as the program runs. Nothing is copied, and FindCommand returns addresses of these same entries.
std::span<const CommandEntry> Commands() {
  return kCommands;
}

// Compares the whole name, letter case included, going through the table from the top. "tap" finds
// its entry, while "Tap", "ta" and an empty name give a null pointer, which the caller has to
// check before using the handler. The name "help" is not in the table either, so it gives null as
// well.
const CommandEntry* FindCommand(std::string_view name) {
  auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                            [&](const CommandEntry& entry) { return entry.name == name; });
  // An iterator of a built-in array is a plain pointer, so a hit can be returned as it is. The end
  // position points past the last entry and must not be handed out, hence the null.
  return found == std::end(kCommands) ? nullptr : found;
}

// Puts the help together from a fixed head, the table and a fixed tail. Only the text in the table
// changes when a command is added; options and notations shared by several commands are explained
// once in the tail.
void PrintHelp(std::ostream& out) {
  out << R"(usage: kivdevice [--root DIR] COMMAND [ARGS...]

Creates, inspects and drives an emulated Kivanta device. The device is the
folder DIR (--root, else the environment variable KIV_DEVICE).

Commands:
)";
  // The texts follow each other with nothing in between: each starts right after its opening quote
  // and brings its own final line break.
  for (const CommandEntry& entry : kCommands) {
    out << entry.usage;
  }
  // The line break that opens this text leaves an empty line after the last command.
  out << R"(
--json prints the same data as one JSON value, as the web screen gets it.
HIVE is HKCU or HKLM. Device paths use backslashes, e.g. "\Windows\Rings".
)";
}

// Looks up the first word, hands the rest to its handler and collects what the handler writes in
// two string streams, so nothing goes to the process's own output. The words must start with the
// command name: a leading "--root" is not read here and counts as an unknown command, as the
// device comes from the root parameter. The function takes no lock. Commands share the process's
// device state, so callers on several threads must run them one at a time, as Api::Command does
// with its mutex.
CommandOutput RunCommand(const std::vector<std::string>& words, const std::filesystem::path& root,
                         const std::filesystem::path& programDir) {
  CommandOutput output;
  // The test for an empty list comes first because words[0] does not exist then; no words and an
  // unknown name end in the same reply.
  const CommandEntry* command = words.empty() ? nullptr : FindCommand(words[0]);
  if (command == nullptr) {
    // No handler has run at this point, so the output is empty and the device is untouched. Exit
    // code 2 is also what an unexpected exception gives below.
    return {2, "", "kivdevice: unknown command"};
  }
  std::ostringstream out;
  std::ostringstream err;
  Invocation invocation;
  invocation.root = root;
  // Skipping the first word is valid because an empty list has already been turned away. From
  // "tap", "10", "20" the handler gets "10" and "20".
  invocation.args.assign(words.begin() + 1, words.end());
  invocation.programDir = programDir;
  // The pointer leads to a local stream, so a handler may use it only until it returns.
  invocation.err = &err;
  // Set for every command that comes through here, whatever its name, because it runs inside the
  // daemon and not in a process of its own.
  invocation.process = CommandProcess::Daemon;
  try {
    // The handler's return value becomes the exit code unchanged. A standard exception is turned
    // into an error line and a code instead of leaving this function, so the web request still
    // gets its normal reply.
    output.exitCode = command->handler(invocation, out);
  } catch (const CommandError& error) {
    // Added to the same stream the handler writes to, so the reason comes after any messages the
    // handler has already left there. Handlers are tried in order, and this one has to stand
    // before the general one to keep the error's own exit code.
    err << "kivdevice: " << error.what() << "\n";
    output.exitCode = error.exitCode();
  } catch (const std::exception& error) {
    err << "kivdevice: " << error.what() << "\n";
    output.exitCode = 2;
  }
  // Read after the try block, so that a command that failed halfway still returns what it had
  // printed up to then. The stopped field keeps its false, as no separate process was run that
  // could have been ended.
  output.out = out.str();
  output.err = err.str();
  return output;
}

}  // namespace emulator::cli
