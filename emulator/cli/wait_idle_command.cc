/*
 * Waits until the emulated device is idle and fails with the name of what it waited for when the
 * time runs out. The timeout is parsed before the device is opened, so a bad argument is reported
 * without touching the device.
 */
#include <optional>
#include <sstream>

#include "emulator/cli/process_commands.h"
#include "platform/codepage.h"
#include "platform/emulated/process/process_table.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "wait-idle [--timeout SECONDS]";

std::chrono::milliseconds ParseTimeout(const Invocation& invocation) {
  if (invocation.args.empty()) {
    return kDefaultIdleTimeout;
  }
  if (invocation.args.size() != 2 || invocation.args[0] != "--timeout") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  return ParseIdleTimeout(invocation.args[1]);
}

}  // namespace

std::chrono::milliseconds ParseIdleTimeout(const std::string& text) {
  size_t used = 0;
  double seconds = -1;
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
  }
  // std::stod stops at the first character it cannot use, so "5s" gives used 1 against size 2 and
  // is refused. When it throws, used is still 0. Writing !(seconds >= 0) also catches NaN, and the
  // upper limit catches infinity.
  if (used == 0 || used != text.size() || !(seconds >= 0) || seconds > 86400) {
    throw CommandError("'" + text + "' is not a number of seconds (0 to 86400)");
  }
  // Fractions are kept down to a millisecond and cut off below it: "1.5" gives 1500.
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

void WaitForIdleDevice(std::chrono::milliseconds timeout) {
  std::optional<std::u16string> busy = platform::emulated::WaitDeviceIdle(timeout);
  if (busy) {
    std::ostringstream message;
    message << "the device is not idle after " << timeout.count() / 1000.0 << " s: waited for "
            << platform::WideToMultiByte(*busy);
    throw CommandError(message.str(), 1);
  }
}

int WaitIdleCommand(const Invocation& invocation, std::ostream&) {
  std::chrono::milliseconds timeout = ParseTimeout(invocation);
  OpenDevice(invocation);
  WaitForIdleDevice(timeout);
  return 0;
}

}  // namespace emulator::cli
