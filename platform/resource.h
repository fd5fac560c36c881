// A program's resources: dialog templates and images by number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/dialog.h"

namespace platform {

struct ResourceModule {
  std::map<int, DialogTemplate> dialogs;
  // PNG or BMP file contents.
  std::map<int, std::vector<uint8_t>> images;
};

std::optional<DialogTemplate> FindDialogTemplate(const ResourceModule& module, int id);

}  // namespace platform
