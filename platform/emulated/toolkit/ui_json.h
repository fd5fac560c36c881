// The screen's state as JSON: what the toolkit keeps in device.db for other
// processes, what `kivdevice screen --json` prints and the web screen draws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/toolkit/control_snapshot.h"
#include "platform/gdi.h"

namespace platform::emulated {

std::string SnapshotToJson(const ControlSnapshot& snapshot);
// None for text that is not a snapshot.
std::optional<ControlSnapshot> SnapshotFromJson(std::string_view json);

std::string DisplayListToJson(const std::vector<DisplayItem>& items);
std::optional<std::vector<DisplayItem>> DisplayListFromJson(std::string_view json);

}  // namespace platform::emulated
