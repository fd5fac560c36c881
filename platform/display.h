// The display: the driver's escapes (power management) and the display
// settings change (orientation).
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

inline constexpr uint32_t QUERYESCSUPPORT = 8;
inline constexpr uint32_t SETPOWERMANAGEMENT = 0x1803;
inline constexpr uint32_t GETPOWERMANAGEMENT = 0x1804;

enum class VideoPowerState : uint32_t { On = 1, StandBy = 2, Suspend = 3, Off = 4 };

// The screen's device context (GetDC of no window); released on destruction.
class ScreenDc {
 public:
  ScreenDc();
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc();

  // ExtEscape QUERYESCSUPPORT: whether the driver supports an escape.
  bool QueryEscapeSupport(uint32_t escape) const;
  // ExtEscape SETPOWERMANAGEMENT {length 12, DPMS version 1, state}.
  bool SetPowerManagement(VideoPowerState state) const;
  // ExtEscape GETPOWERMANAGEMENT.
  std::optional<VideoPowerState> GetPowerManagement() const;
};

inline constexpr uint32_t DM_DISPLAYORIENTATION = 0x00800000;

enum class DisplayOrientation : uint32_t { Deg0 = 0, Deg90 = 1, Deg180 = 2, Deg270 = 4 };

struct DevMode {
  uint32_t size = 192;
  uint32_t fields = 0;
  DisplayOrientation orientation = DisplayOrientation::Deg0;
};

inline constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr int32_t DISP_CHANGE_BADMODE = -2;
inline constexpr int32_t DISP_CHANGE_BADPARAM = -5;

// Flags 0: a dynamic change, not stored.
int32_t ChangeDisplaySettingsEx(const DevMode& mode, uint32_t flags);
// The orientation in force.
DisplayOrientation GetDisplayOrientation();

}  // namespace platform
