/*
 * Creates a device in the root folder, after emptying the folder if it holds an old device and
 * --force was given. It does not use OpenDevice, since there may be no device yet. PrepareFolder
 * must run before CreateDevice and leaves a folder that is missing or empty untouched.
 */
#include "emulator/cli/command.h"
#include "emulator/setup/device_builder.h"
#include "platform/emulated/storage/device_db.h"

namespace emulator::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "--root DIR init [--profile NAME] [--force]";

// Only a device is wiped: a mistyped --root must not empty a random folder.
void PrepareFolder(const fs::path& root, bool force) {
  std::error_code error;
  if (!fs::exists(root, error) || (fs::is_directory(root, error) && fs::is_empty(root, error))) {
    return;
  }
  if (!fs::is_directory(root, error)) {
    throw CommandError(root.string() + ": not a folder");
  }
  if (!force) {
    throw CommandError(root.string() + ": not empty (use --force to replace a device)");
  }
  if (!IsDevice(root)) {
    throw CommandError(root.string() + ": not empty and not a device; not wiping it");
  }
  platform::emulated::CloseDeviceDb();
  // Removes the entries but keeps the folder itself. The first entry that cannot be removed ends
  // the command, with the earlier ones already gone.
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    fs::remove_all(entry.path(), error);
    if (error) {
      throw CommandError(entry.path().string() + ": " + error.message());
    }
  }
}

}  // namespace

int InitCommand(const Invocation& invocation, std::ostream&) {
  std::string profile = "standard";
  bool force = false;
  const std::vector<std::string>& args = invocation.args;
  for (size_t i = 0; i < args.size(); ++i) {
    // A "--profile" with no word after it fails this test and ends in the usage error. The
    // increment below steps over the value, so it is not read as an option.
    if (args[i] == "--profile" && i + 1 < args.size()) {
      profile = args[++i];
    } else if (args[i] == "--force") {
      force = true;
    } else {
      throw CommandError(std::string("usage: kivdevice ") + kUsage);
    }
  }
  if (!invocation.root) {
    throw CommandError("no device folder: give --root DIR or set KIV_DEVICE");
  }
  PrepareFolder(*invocation.root, force);
  if (std::string error = CreateDevice(*invocation.root, profile, invocation.programDir);
      !error.empty()) {
    throw CommandError(error);
  }
  return 0;
}

}  // namespace emulator::cli
