/*
 * Holds the help text of kivdevice as one literal and writes it to a stream. Nothing in it is put
 * together from the command table or from the usage strings in the command sources, so a command
 * that is added, renamed or given another option needs its entry changed here by hand. The same
 * goes for the limits and defaults it quotes.
 */
#include "emulator/cli/command.h"

namespace emulator::cli {

// Only writes to the given stream: it needs no Invocation and opens no device, so the help can be
// printed where no root is set. The text follows one pattern: the general usage, then for each
// command its usage lines indented by two spaces and its description by six, and last the notes
// that hold for several commands, such as the meaning of --json and HIVE.
void PrintHelp(std::ostream& out) {
  // In a raw string the backslashes and double quotes of device paths and times stand as typed,
  // without escapes. The text ends at the first closing parenthesis directly followed by a double
  // quote, so an entry must not contain that pair. It starts right after the opening parenthesis
  // to avoid a blank first line, and its last line break comes from the literal too. Several
  // statements mirror code elsewhere: the 366d of "clock advance" is written out here while the
  // command's own error takes the figure from kMaxSpanDays, and "Exit 0 when it started" holds for
  // exec even if the program ends with another code.
  out << R"(usage: kivdevice [--root DIR] COMMAND [ARGS...]

Creates, inspects and drives an emulated Kivanta device. The device is the
folder DIR (--root, else the environment variable KIV_DEVICE).

Commands:
  init [--profile NAME] [--force]
      Builds a fresh device from a profile (default: standard) in DIR, which
      must be missing or empty. --force first wipes DIR when it holds a
      device; a folder that is not a device is never wiped.
  exec PROGRAM [WORD...]
      Starts \Program Files\Kivanta\PROGRAM.exe with the words as its
      command line and waits until it has ended or settled in its message
      loop, and the device is idle. Exit 0 when it started.
  wait-idle [--timeout SECONDS]
      Waits until every device process has ended or waits in its message
      loop with nothing to do (default 30 s; exit 1 naming the process
      still busy).
  windows
      One top-level window a line: handle, process, title.
  screen [--json]
      The visible windows, topmost first, with their controls: text, style,
      place on the screen, state and items.
  tap X Y [--control] [--double]
      A finger at a screen point (with the Control key held, or twice), then
      waits for the device to settle. Exit 1 when no window is there.
  type TEXT
      Types the text into the control that has the focus, then settles.
  key return|escape|back|up|down|left|right|home|end|delete [--shift]
      Presses a key for the control that has the focus, then settles.
  wakeups [--json]
      The pending run-at-time requests: device path and time, a line each.
  poweroff
      Ends every process of the device, as switching the phone off would.
  states [--json]
      The device states (volumes, radios, display, password, ...) as the
      emulated services keep them: name and value, a line each.
  radio incoming NUMBER | ring | answer | hangup | dial NUMBER | cell LAC CID | state [--json]
      Drives the emulated radio: an incoming call (a ring and the caller's
      number; "" for a withheld number), one more ring, answer, hang up, an
      outgoing call, the serving cell, or prints the radio's state. Exit 1
      when the call state does not allow the verb.
  calendar add --start "YYYY-MM-DD HH:MM" --end "YYYY-MM-DD HH:MM" [--busy 0-3]
               [--categories TEXT] [--allday]
               [--repeat daily|weekly --until YYYY-MM-DD] [--subject TEXT]
      Adds an appointment (busy 2 unless given) and prints its id. A daily
      or weekly series has an occurrence on every day or week up to --until.
  calendar list [--json]
      One appointment a line: id, start, end, busy status, all-day,
      categories, repeat, subject.
  calendar rm ID
      Removes an appointment; exit 1 when there is none with that id.
  contacts add --first F --last L [--home N] [--mobile N] [--business N]
               [--home2 N] [--car N]
      Adds a contact with its telephone numbers and prints its id.
  contacts list [--json]
      One contact a line: id, first and last name, the numbers it has.
  reg get HIVE KEY [VALUE]
      Prints "TYPE DATA" of a value (the default value when VALUE is
      omitted); exit 1 when the key or value is missing.
  reg set HIVE KEY VALUE TYPE DATA
      Writes a value, creating the key. TYPE: REG_DWORD (decimal or 0x
      hex), REG_SZ (text), REG_BINARY (hex bytes, e.g. 00ff).
  reg dump [HIVE [KEY]]
      One line per value: hive, key, name, type, data.
  path DEVICEPATH
      Prints the host path of a device path.
  journal [--since SEQ] [--json]
      One entry a line: SEQ TIME PID CALL ARGS...
  clock show | set "YYYY-MM-DD HH:MM:SS" | offset MILLISECONDS | real
      Shows the device clock, freezes it at a time, runs it at host time
      plus an offset, or at host time.
  clock advance DURATION [--timeout SECONDS]
      Moves a frozen clock on by DURATION (90s, 25m, 2h, 3d, 1h30m; at most
      366d), starting each program whose run-at-time request falls due on
      the way at its time, in order, and waiting for the device to be idle
      after each (default 30 s; exit 1 naming the process still busy).
      Refused under a running clock.
  start [--http ADDRESS:PORT]
      Runs the device in the foreground until Ctrl-C or SIGTERM: starts
      programs at their run-at-time requests (those that fell due while it
      was stopped at once) and rings an incoming call every 4 s until it is
      answered or hung up. One per device. --http serves the web screen on
      a loopback address (port 0: any free one) and prints its address,
      which holds the access token every request must carry.
  preview [--days N] [--json]
      Runs a copy of the device N days ahead (default 7) under a frozen
      clock and prints every mode change: time, old and new mode, and its
      cause. The device itself is not touched.

--json prints the same data as one JSON value, as the web screen gets it.
HIVE is HKCU or HKLM. Device paths use backslashes, e.g. "\Windows\Rings".
)";
}

}  // namespace emulator::cli
