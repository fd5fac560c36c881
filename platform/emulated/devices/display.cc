/*
 * Emulates the screen's power escapes and its orientation setting, with both values kept as meta
 * rows in device.db rather than in the ScreenDc. The support query and the two setters journal
 * their arguments before any check, so refused calls show up too; the getters leave no trace.
 * Turning the screen also lays out the windows again and tells their owners.
 */
#include "platform/display.h"

#include <string>

#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/screen_extent.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"
#include "platform/window.h"

namespace platform {

namespace {

using emulated::Hex;

constexpr const char* kService = "display";
constexpr std::string_view kMetaPower = "state.display.power";
// A device model whose display driver lacks the power escape sets this to 0.
constexpr std::string_view kMetaPowerEscape = "device.display.power_escape";

bool PowerEscapeSupported() {
  return emulated::ReadMetaNumber(kMetaPowerEscape, 1) != 0;
}

// The enum can hold any number a caller casts to it, so a value outside the four enumerators falls
// through the switch and is refused.
bool KnownOrientation(DisplayOrientation orientation) {
  switch (orientation) {
    case DisplayOrientation::Deg0:
    case DisplayOrientation::Deg90:
    case DisplayOrientation::Deg180:
    case DisplayOrientation::Deg270:
      return true;
  }
  return false;
}

}  // namespace

ScreenDc::ScreenDc() = default;
ScreenDc::~ScreenDc() = default;

bool ScreenDc::QueryEscapeSupport(uint32_t escape) const {
  Journal(kService, "ExtEscape QUERYESCSUPPORT " + Hex(escape));
  switch (escape) {
    case QUERYESCSUPPORT:
      return true;
    case SETPOWERMANAGEMENT:
    case GETPOWERMANAGEMENT:
      return PowerEscapeSupported();
    default:
      return false;
  }
}

bool ScreenDc::SetPowerManagement(VideoPowerState state) const {
  auto number = static_cast<uint32_t>(state);
  Journal(kService, "ExtEscape SETPOWERMANAGEMENT 12 1 " + std::to_string(number));
  // The range check also protects GetPowerManagement, which casts the stored number back to the
  // enum without looking at it.
  if (!PowerEscapeSupported() || number < 1 || number > 4) {
    return false;
  }
  return emulated::WriteMetaNumber(kMetaPower, number);
}

std::optional<VideoPowerState> ScreenDc::GetPowerManagement() const {
  if (!PowerEscapeSupported()) {
    return std::nullopt;
  }
  return static_cast<VideoPowerState>(emulated::ReadMetaNumber(kMetaPower, 1));
}

int32_t ChangeDisplaySettingsEx(const DevMode& mode, uint32_t flags) {
  Journal(kService, "ChangeDisplaySettingsEx " + std::to_string(mode.size) + " " +
                        Hex(mode.fields) + " " +
                        std::to_string(static_cast<uint32_t>(mode.orientation)) + " " + Hex(flags));
  if (mode.size != 192) {
    return DISP_CHANGE_BADPARAM;
  }
  // Without this flag the orientation field is not looked at: the call succeeds and changes
  // nothing, even if the field holds an unknown value.
  if ((mode.fields & DM_DISPLAYORIENTATION) == 0) {
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (!KnownOrientation(mode.orientation)) {
    return DISP_CHANGE_BADMODE;
  }
  // Must be read before the new orientation is stored. Read afterwards, it would equal the later
  // extent, and no window would be laid out.
  const emulated::ScreenExtent before = emulated::ReportedScreenExtent();
  emulated::WriteMetaNumber(emulated::kMetaDisplayOrientation,
                            static_cast<uint32_t>(mode.orientation));
  if (const emulated::ScreenExtent after = emulated::ReportedScreenExtent(); after != before) {
    // Each resized window's owner paints it anew, as after the shell's resize.
    for (Hwnd hwnd : emulated::LayOutTurnedScreen(before, after)) {
      // Posted, not sent, so the caller does not wait for each window's owner to handle it.
      PostMessage(hwnd, emulated::kWindowResizedMessage, 0, 0);
    }
  }
  return DISP_CHANGE_SUCCESSFUL;
}

DisplayOrientation GetDisplayOrientation() {
  return static_cast<DisplayOrientation>(
      emulated::ReadMetaNumber(emulated::kMetaDisplayOrientation, 0));
}

}  // namespace platform
