/*
 * Every call reads the meta rows afresh, so a new size or orientation takes effect at the next
 * call.
 */
#include "platform/emulated/storage/screen_extent.h"

#include "platform/emulated/storage/service_text.h"

namespace platform::emulated {

namespace {

// Stored values, not counts of turns: 2 is a half turn and keeps 240 by 320; 1 and 4 give 320 by
// 240.
constexpr uint32_t kQuarter = 1;
constexpr uint32_t kThreeQuarters = 4;

}  // namespace

ScreenExtent PanelExtent() {
  return {static_cast<int>(ReadMetaNumber("screen_width", 240)),
          static_cast<int>(ReadMetaNumber("screen_height", 320))};
}

ScreenExtent ScreenExtentAt(uint32_t orientation) {
  const ScreenExtent panel = PanelExtent();
  if (orientation == kQuarter || orientation == kThreeQuarters) {
    return {panel.height, panel.width};
  }
  return panel;
}

ScreenExtent ReportedScreenExtent() {
  return ScreenExtentAt(static_cast<uint32_t>(ReadMetaNumber(kMetaDisplayOrientation, 0)));
}

}  // namespace platform::emulated
