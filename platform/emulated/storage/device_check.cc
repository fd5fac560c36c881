/*
 * Tests whether the device can be used, step by step: a root is set, it has fs/, and device.db
 * exists, is writable and opens. The first step that fails supplies the message, widened to UTF-16
 * for the caller; an empty result means all passed.
 */
#include "platform/device_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> Problem() {
  std::optional<fs::path> root = emulated::DeviceRoot();
  if (!root) {
    return "no device: KIV_DEVICE is not set";
  }
  std::error_code error;
  if (!fs::is_directory(*root / "fs", error)) {
    return root->string() + ": not a device folder (no fs/ in it)";
  }
  fs::path db = *root / "device.db";
  struct stat info {};
  if (::stat(db.c_str(), &info) != 0) {
    return db.string() + ": missing";
  }
  // As for the device's files, the owner's write bit counts, whoever asks.
  if ((info.st_mode & S_IWUSR) == 0 || ::access(db.c_str(), W_OK) != 0) {
    return db.string() + ": read-only";
  }
  // Opening also checks the schema version. The temporary session releases the lock at once, but
  // the connection stays open for later calls.
  if (!emulated::OpenDeviceDb()) {
    return emulated::LastDeviceDbError();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> CheckDevice() {
  std::optional<std::string> problem = Problem();
  return problem ? std::optional<std::u16string>(MultiByteToWide(*problem)) : std::nullopt;
}

}  // namespace platform
