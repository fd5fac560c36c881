/*
 * Opens the device, then ends its processes; EndAllProcesses is given no root, so the order
 * matters.
 */
#include "emulator/cli/process_commands.h"
#include "platform/emulated/process/process_table.h"

namespace emulator::cli {

int PoweroffCommand(const Invocation& invocation, std::ostream&) {
  ExpectArgs(invocation, 0, 0, "poweroff");
  OpenDevice(invocation);
  platform::emulated::EndAllProcesses();
  return 0;
}

}  // namespace emulator::cli
