// The shell's full-screen states and the input panel live in device.db, so
// the screen (and tests) can see them.
#include "platform/shell_ui.h"

#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/screen_extent.h"
#include "platform/emulated/toolkit/toolkit.h"
#include "platform/journal.h"

namespace platform {

namespace {

// In pixels at 96 dpi; scale it before use on the screen.
constexpr int kNavigationBarAt96 = 26;

std::string HexFlags(uint32_t flags) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", flags);
  return text;
}

// A missing or empty entry gives the fallback, but text that does not start with a number gives 0.
int MetaNumber(std::string_view name, int fallback) {
  std::optional<std::string> value = emulated::ReadMeta(name);
  return value && !value->empty() ? std::atoi(value->c_str()) : fallback;
}

// Hide wins when both bits are set; with neither, the stored state stays as it was.
void ApplyPair(uint32_t flags, uint32_t show, uint32_t hide, std::string_view name) {
  if ((flags & hide) != 0) {
    emulated::WriteMeta(name, "hidden");
  } else if ((flags & show) != 0) {
    emulated::WriteMeta(name, "shown");
  }
}

std::string TitleOf(Hwnd hwnd) {
  return WideToMultiByte(GetWindowText(hwnd, 256));
}

}  // namespace

namespace emulated {

int ScreenDpi() {
  return MetaNumber("screen_dpi", 96);
}

int ScaleForDpi(int pixelsAt96) {
  // Multiplying first keeps the fraction until the end: 26 at 144 dpi is 39, while 144 / 96 taken
  // first would leave 26.
  return pixelsAt96 * ScreenDpi() / 96;
}

}  // namespace emulated

bool SHInitDialog(const ShInitDlgInfo& info) {
  // Journaled before the checks, so refused calls show up too.
  Journal("shell", "SHInitDialog \"" + TitleOf(info.dialog) + "\" " + HexFlags(info.flags));
  // The entry set to "fail" makes the call fail even for a valid dialog.
  if (!IsWindow(info.dialog) || emulated::ReadMeta("device.shell.initdialog") == "fail") {
    return false;
  }
  // The flags count only when the mask marks them as filled in; otherwise the dialog keeps its
  // place and the call still succeeds.
  if ((info.mask & SHIDIM_FLAGS) != 0 &&
      (info.flags & (SHIDIF_FULLSCREENNOMENUBAR | SHIDIF_SIZEDLGFULLSCREEN)) != 0) {
    // On a 240x320 screen at 96 dpi the dialog starts at 26 and is 294 high, so it ends at the
    // bottom edge.
    int top = emulated::ScaleForDpi(kNavigationBarAt96);
    MoveWindow(info.dialog, 0, top, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN) - top, Repaint::Yes);
  }
  return true;
}

bool SHFullScreen(Hwnd hwnd, uint32_t flags) {
  Journal("shell", "SHFullScreen \"" + TitleOf(hwnd) + "\" " + HexFlags(flags));
  if (!IsWindow(hwnd)) {
    return false;
  }
  // The three pairs are independent, so one call can hide the taskbar and show the start icon.
  ApplyPair(flags, SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR, "state.shell.taskbar");
  ApplyPair(flags, SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON, "state.shell.sipbutton");
  ApplyPair(flags, SHFS_SHOWSTARTICON, SHFS_HIDESTARTICON, "state.shell.starticon");
  return true;
}

bool SipShowIM(uint32_t flags) {
  // Only the SIPF_ON bit is looked at; flags without it, even 0, lower the panel.
  bool raise = (flags & SIPF_ON) != 0;
  Journal("shell", std::string("SipShowIM ") + (raise ? "SIPF_ON" : "SIPF_OFF"));
  return emulated::WriteMeta("state.sip", raise ? "raised" : "lowered");
}

bool IsSipRaised() {
  // A panel whose state was never written counts as lowered.
  return emulated::ReadMeta("state.sip") == "raised";
}

// Asks for the extent on each call, so the answer follows a turned display; an index other than
// these two gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return emulated::ReportedScreenExtent().width;
    case SM_CYSCREEN:
      return emulated::ReportedScreenExtent().height;
    default:
      return 0;
  }
}

void SHHandleWMSettingChange(Hwnd, WParam, LParam) {
  // The shell would move a full-screen dialog out of the input panel's way;
  // the emulated panel covers nothing.
}

}  // namespace platform
