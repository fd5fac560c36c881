/*
 * Translates a path on the device into the host path behind it and prints that. HostPath is given
 * no root, so OpenDevice has to come first; a path without a host counterpart ends the command
 * with exit code 1.
 */
#include "emulator/cli/command.h"
#include "platform/codepage.h"
#include "platform/emulated/storage/device_root.h"

namespace emulator::cli {

int PathCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 1, 1, "--root DIR path DEVICEPATH");
  OpenDevice(invocation);
  std::optional<std::filesystem::path> host =
      platform::emulated::HostPath(platform::MultiByteToWide(invocation.args[0]));
  if (!host) {
    throw CommandError(invocation.args[0] + ": not a path inside the device", 1);
  }
  out << host->string() << "\n";
  return 0;
}

}  // namespace emulator::cli
