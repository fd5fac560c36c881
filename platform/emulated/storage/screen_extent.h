// The screen's size as the device reports it: the panel's width and height
// (the profile's), swapped while the display is turned a quarter round.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::emulated {

// The orientation in force, as ChangeDisplaySettingsEx stores it: 0, 1
// (90 degrees), 2 (180) or 4 (270).
inline constexpr std::string_view kMetaDisplayOrientation = "state.display.orientation";

struct ScreenExtent {
  int width = 0;
  int height = 0;
  bool operator==(const ScreenExtent&) const = default;
};

// The panel as built, whatever the orientation.
ScreenExtent PanelExtent();
// The screen at an orientation: the panel's, turned for 90 and 270 degrees.
ScreenExtent ScreenExtentAt(uint32_t orientation);
// The screen at the orientation in force.
ScreenExtent ReportedScreenExtent();

}  // namespace platform::emulated
