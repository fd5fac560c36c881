#include "emulator/cli/process_commands.h"
#include "platform/codepage.h"
#include "platform/emulated/device_clock.h"
#include "platform/emulated/run_at_time.h"

namespace emulator::cli {

int WakeupsCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 0, 0, "wakeups");
  OpenDevice(invocation);
  using namespace platform::emulated;
  for (const RunAtTimeRequest& request : PendingRunAtTime()) {
    out << platform::WideToMultiByte(request.path) << " " << FormatDeviceTime(request.time) << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
