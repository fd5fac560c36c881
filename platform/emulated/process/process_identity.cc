#include "platform/emulated/storage/device_root.h"
#include "platform/process.h"

namespace platform {

std::u16string GetModuleFileName() {
  return emulated::CurrentProcessIdentity().modulePath;
}

std::u16string GetCommandLine() {
  return emulated::CurrentProcessIdentity().commandLine;
}

}  // namespace platform
