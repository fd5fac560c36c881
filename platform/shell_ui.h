// The Pocket PC shell's parts of the screen: full-screen dialogs, the task
// bar, the soft input panel (SIP) and the screen's metrics.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace platform {

inline constexpr uint32_t SHIDIM_FLAGS = 0x1;
inline constexpr uint32_t SHIDIF_DONEBUTTON = 0x1, SHIDIF_SIZEDLG = 0x2,
                          SHIDIF_SIZEDLGFULLSCREEN = 0x4, SHIDIF_SIPDOWN = 0x8,
                          SHIDIF_FULLSCREENNOMENUBAR = 0x10;

struct ShInitDlgInfo {
  uint32_t mask = 0;
  Hwnd dialog = Hwnd::None;
  uint32_t flags = 0;
};
// Sizes the dialog to the screen below the navigation bar. Fails for a
// window that is gone, and when the device's shell refuses (a device state).
bool SHInitDialog(const ShInitDlgInfo& info);

inline constexpr uint32_t SHFS_SHOWTASKBAR = 0x01, SHFS_HIDETASKBAR = 0x02,
                          SHFS_SHOWSIPBUTTON = 0x04, SHFS_HIDESIPBUTTON = 0x08,
                          SHFS_SHOWSTARTICON = 0x10, SHFS_HIDESTARTICON = 0x20;
bool SHFullScreen(Hwnd hwnd, uint32_t flags);

inline constexpr uint32_t SIPF_OFF = 0x0, SIPF_ON = 0x1;
// Raises (SIPF_ON) or lowers the soft input panel.
bool SipShowIM(uint32_t flags);
bool IsSipRaised();

inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

// The shell's standard answer to WM_SETTINGCHANGE.
void SHHandleWMSettingChange(Hwnd hwnd, WParam wParam, LParam lParam);

}  // namespace platform
