/*
 * Derives the install folder from the running module's path on each call, by cutting at the last
 * backslash.
 */
#include "common/install_folder.h"

#include "platform/process.h"

namespace kiv {

std::u16string InstallFolderOf(std::u16string_view modulePath) {
  size_t slash = modulePath.rfind(u'\\');
  if (slash == std::u16string_view::npos) {
    return {};
  }
  return std::u16string(modulePath.substr(0, slash));
}

std::u16string GetInstallFolder() {
  return InstallFolderOf(platform::GetModuleFileName());
}

}  // namespace kiv
