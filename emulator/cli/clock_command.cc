#include "emulator/cli/command.h"
#include "platform/emulated/device_clock.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage =
    "clock show | set \"YYYY-MM-DD HH:MM:SS\" | offset MILLISECONDS | real";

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
    return SetClockOffset(offset);
  }
  throw CommandError(std::string("usage: kivdevice ") + kUsage);
}

}  // namespace

int ClockCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 1, 2, kUsage);
  const std::string& verb = invocation.args[0];
  bool show = verb == "show" && invocation.args.size() == 1;
  if (!show && verb != "set" && verb != "offset" && verb != "real") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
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
