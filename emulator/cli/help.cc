#include "emulator/cli/command.h"

namespace emulator::cli {

void PrintHelp(std::ostream& out) {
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
  wakeups
      The pending run-at-time requests: device path and time, a line each.
  poweroff
      Ends every process of the device, as switching the phone off would.
  radio incoming NUMBER | ring | answer | hangup | dial NUMBER | cell LAC CID | state
      Drives the emulated radio: an incoming call (a ring and the caller's
      number; "" for a withheld number), one more ring, answer, hang up, an
      outgoing call, the serving cell, or prints the radio's state. Exit 1
      when the call state does not allow the verb.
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
  journal [--since SEQ]
      One entry a line: SEQ TIME PID CALL ARGS...
  clock show | set "YYYY-MM-DD HH:MM:SS" | offset MILLISECONDS | real
      Shows the device clock, freezes it at a time, runs it at host time
      plus an offset, or at host time.

HIVE is HKCU or HKLM. Device paths use backslashes, e.g. "\Windows\Rings".
)";
}

}  // namespace emulator::cli
