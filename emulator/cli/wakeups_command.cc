/*
 * Lists the programs waiting to be run at a set time, with that time in the device's clock format,
 * or the same requests as JSON.
 */
#include "emulator/cli/process_commands.h"
#include "emulator/explain/device_view.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"

namespace emulator::cli {

int WakeupsCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  bool json = TakeJsonOption(invocation);
  ExpectArgs(invocation, 0, 0, "wakeups [--json]");
  OpenDevice(invocation);
  if (json) {
    out << JsonText(WakeupsJson()) << "\n";
    return 0;
  }
  using namespace platform::emulated;
  // One line for each pending request, path first; with none pending nothing is printed and the
  // command still returns 0.
  for (const RunAtTimeRequest& request : PendingRunAtTime()) {
    out << platform::WideToMultiByte(request.path) << " " << FormatDeviceTime(request.time) << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
