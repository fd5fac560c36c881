// The folder of the running executable: the root of every data path.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

// The module path with the file name and the last backslash cut off; empty
// when the path has no backslash, so data paths then start at the root.
std::u16string InstallFolderOf(std::u16string_view modulePath);

std::u16string GetInstallFolder();

}  // namespace kiv
