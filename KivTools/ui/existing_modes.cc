/*
 * Finds the modes by trying to open their files; a list is a snapshot, so a mode in it may vanish
 * later.
 */
#include "KivTools/ui/existing_modes.h"

#include "common/config_file.h"
#include "common/data_paths.h"

namespace kiv {

std::vector<ExistingMode> ReadExistingModes() {
  std::vector<ExistingMode> modes;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    ConfigFile file;
    if (file.Open(ModeFilePath(mode))) {
      modes.push_back(ExistingMode{mode, file.GetValue(u"Mode Name")});
    }
  }
  return modes;
}

std::optional<int> NextExistingMode(const std::vector<ExistingMode>& modes, int after) {
  if (modes.empty()) {
    return std::nullopt;
  }
  // The first larger number is the nearest one only because the list is in rising order.
  for (const ExistingMode& mode : modes) {
    if (mode.number > after) {
      return mode.number;
    }
  }
  return modes.front().number;
}

bool ModeFileExists(int mode) {
  return ConfigFile().Open(ModeFilePath(mode));
}

}  // namespace kiv
