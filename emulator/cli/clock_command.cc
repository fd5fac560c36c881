#include <iostream>
#include <sstream>

#include "emulator/cli/command.h"
#include "emulator/cli/process_commands.h"
#include "emulator/operate/clock_advance.h"
#include "emulator/operate/duration.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage =
    "clock show | set \"YYYY-MM-DD HH:MM:SS\" | offset MILLISECONDS | real | "
    "advance DURATION [--timeout SECONDS]";

void Show(std::ostream& out) {
  using namespace platform::emulated;
  ClockState state = GetClockState();
  out << FormatDeviceTime(DeviceNow()) << (state.frozen ? " frozen" : " real");
  if (!state.frozen && state.offsetMs != 0) {
    out << " offset " << state.offsetMs;
  }
  out << "\n";
}

bool Change(const std::vector<std::string>& args) {
  using namespace platform::emulated;
  if (args[0] == "real" && args.size() == 1) {
    return SetClockReal();
  }
  if (args[0] == "set" && args.size() == 2) {
    std::optional<platform::SystemTime> time = ParseDeviceTime(args[1]);
    if (!time) {
      throw CommandError("'" + args[1] + "' is not a time \"YYYY-MM-DD HH:MM:SS\"");
    }
    return SetClockFrozen(*time);
  }
  if (args[0] == "offset" && args.size() == 2) {
    size_t used = 0;
    int64_t offset = 0;
    try {
      offset = std::stoll(args[1], &used);
    } catch (const std::exception&) {
    }
    if (used == 0 || used != args[1].size()) {
      throw CommandError("'" + args[1] + "' is not a number of milliseconds");
    }
    if (!SetClockOffset(offset)) {
      throw CommandError("'" + args[1] + "' would move the clock outside the years 1601 to 9999");
    }
    return true;
  }
  throw CommandError(std::string("usage: kivdevice ") + kUsage);
}

struct AdvanceArgs {
  platform::FileTime span = 0;
  std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;
};

AdvanceArgs ParseAdvance(const std::vector<std::string>& args) {
  if (args.size() != 2 && (args.size() != 4 || args[2] != "--timeout")) {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  AdvanceArgs parsed;
  std::optional<platform::FileTime> span = ParseDuration(args[1]);
  if (!span) {
    throw CommandError("'" + args[1] +
                       "' is not a duration (e.g. 90s, 25m, 2h, 3d, 1h30m; at most " +
                       std::to_string(kMaxSpanDays) + "d)");
  }
  parsed.span = *span;
  if (args.size() == 4) {
    parsed.idleTimeout = ParseIdleTimeout(args[3]);
  }
  return parsed;
}

// The frozen clock is moved from start to start; a running clock is left
// alone (it would move on during the starts, and an offset jump would skip
// the order of the starts).
int Advance(const Invocation& invocation, std::ostream& out) {
  const std::vector<std::string>& args = invocation.args;
  using namespace platform::emulated;
  AdvanceArgs parsed = ParseAdvance(args);
  if (!GetClockState().frozen) {
    throw CommandError(
        "clock advance needs a frozen clock; freeze it first with kivdevice clock set "
        "\"YYYY-MM-DD HH:MM:SS\"",
        1);
  }
  // The last time "clock set" takes.
  const platform::FileTime last =
      platform::SystemTimeToFileTime(platform::SystemTime{9999, 12, 0, 31, 23, 59, 59, 999});
  if (GetClockState().frozenAt > last - parsed.span) {
    throw CommandError("'" + args[1] + "' would move the clock past the year 9999; it stays at " +
                       FormatDeviceTime(DeviceNow()));
  }
  AdvanceOutcome outcome = AdvanceFrozenClock(parsed.span, parsed.idleTimeout);
  int failed = 0;
  for (const FiredRequest& fired : outcome.fired) {
    std::string path = platform::WideToMultiByte(fired.request.path);
    if (fired.hostPid < 0) {
      ++failed;
      ErrorStream(invocation) << "kivdevice: " << FormatDeviceTime(fired.firedAt)
                              << " cannot start " << path << ": " << fired.error << "\n";
    } else {
      out << FormatDeviceTime(fired.firedAt) << " started " << path << " AppRunAtTime\n";
    }
  }
  if (outcome.busy) {
    std::ostringstream message;
    message << "the device is not idle after " << parsed.idleTimeout.count() / 1000.0
            << " s: waited for " << platform::WideToMultiByte(*outcome.busy)
            << "; the clock stays at " << FormatDeviceTime(DeviceNow());
    throw CommandError(message.str(), 1);
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int ClockCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 1, 4, kUsage);
  const std::string& verb = invocation.args[0];
  bool show = verb == "show" && invocation.args.size() == 1;
  if (!show && verb != "set" && verb != "offset" && verb != "real" && verb != "advance") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  if (verb == "advance") {
    ParseAdvance(invocation.args);  // bad words fail before the device is opened
    OpenDevice(invocation);
    return Advance(invocation, out);
  }
  OpenDevice(invocation);
  if (!show && !Change(invocation.args)) {
    throw CommandError("cannot change the clock", 1);
  }
  if (show) {
    Show(out);
  }
  return 0;
}

}  // namespace emulator::cli
