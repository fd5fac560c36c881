/*
 * Holds the checks that commands share before they do their work. OpenDevice goes from the
 * cheapest question to the dearest: a root was given, it is a folder, it holds a device, it is
 * writable, its database opens. Each failure throws a CommandError with its own message, so a
 * caller that gets a path back can use the device.
 */
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "emulator/cli/command.h"
#include "emulator/setup/device_builder.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace emulator::cli {

namespace fs = std::filesystem;

fs::path OpenDevice(const Invocation& invocation) {
  if (!invocation.root) {
    throw CommandError("no device: give --root DIR or set KIV_DEVICE");
  }
  const fs::path& root = *invocation.root;
  std::error_code error;
  if (!fs::exists(root, error)) {
    throw CommandError(root.string() + ": no such folder");
  }
  if (!fs::is_directory(root, error)) {
    throw CommandError(root.string() + ": not a folder");
  }
  if (!IsDevice(root)) {
    throw CommandError(root.string() + ": not a Kivanta device (make one with kivdevice init)");
  }
  if (::access(root.c_str(), W_OK) != 0 || ::access((root / "device.db").c_str(), W_OK) != 0) {
    throw CommandError(root.string() + ": not writable");
  }
  // The root must be set before the database is opened. It is made absolute so that it does not
  // depend on the current folder.
  platform::emulated::SetDeviceRoot(fs::absolute(root));
  if (!platform::emulated::OpenDeviceDb()) {
    throw CommandError(platform::emulated::LastDeviceDbError());
  }
  // This is the path as it was given, so a relative root stays relative for the caller.
  return root;
}

std::ostream& ErrorStream(const Invocation& invocation) {
  return invocation.err != nullptr ? *invocation.err : std::cerr;
}

bool TakeJsonOption(Invocation& invocation) {
  auto found = std::find(invocation.args.begin(), invocation.args.end(), "--json");
  if (found == invocation.args.end()) {
    return false;
  }
  // Only the first match goes; a second "--json" stays among the words for the caller's own
  // checks.
  invocation.args.erase(found);
  return true;
}

void ExpectArgs(const Invocation& invocation, size_t low, size_t high, const char* usage) {
  size_t count = invocation.args.size();
  if (count < low || count > high) {
    throw CommandError(std::string("usage: kivdevice ") + usage);
  }
}

}  // namespace emulator::cli
