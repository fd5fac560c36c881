/*
 * Lets the user step through the existing modes in a small window and switches to the one left
 * showing. The first start runs the window modally, while a later one finds it by title and sends
 * it KIVM_NEXTMODE. Steps and timer ticks share m_selected and m_tickAllowed: a step changes the
 * choice and puts off the end, a tick either uses up that delay or hides the window and switches.
 */
#include "KivTools/ui/mode_indicator.h"

#include <algorithm>

#include "KivTools/config/global_config.h"
#include "KivTools/resources/resources.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/window_switches.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/mode_icons.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/shell_ui.h"

namespace kiv {

namespace {

using platform::LParam;
using platform::LResult;
using platform::WParam;

}  // namespace

void RunModeIndicator() {
  platform::Hwnd open = FindWindowByTitle(kGraphWindowTitle);
  if (open != platform::Hwnd::None) {
    // SendMessage returns only once the step is done, so the new mode is already chosen when the
    // window comes to the front.
    platform::SendMessage(open, KIVM_NEXTMODE, 0, 0);
    platform::SetForegroundWindow(open);
    return;
  }
  ModeIndicator indicator;
  indicator.Run();
}

ModeIndicator::ModeIndicator()
    : WindowOfKind({kGraphDialog, FullScreenSteps::InitAndForeground, std::nullopt}) {}

void ModeIndicator::Run() {
  RunModal();
}

void ModeIndicator::OnInit() {
  PlaceWindow(MeasureModeIcon(ProgramModule(), IconSide::Width));
  m_selected = ReadsAs(ReadGlobalValue(keys::kDefaultMode));
  if (IsLockHeld()) {
    StartMainProgram(u"Lock");
    Close();
    return;
  }
  // Must come before the label is made, because NameOf searches m_modes. A current mode that no
  // longer exists gives an empty label until the first step.
  m_modes = ReadExistingModes();
  const int scale = layout().scale;
  const int icon = MeasureModeIcon(ProgramModule(), IconSide::Width);
  // A 32 pixel icon at scale 1 gives 54, the same height as in PlaceWindow, and puts the label at
  // left 52, top 19.
  const int height = icon + 20 * scale + 2;
  // The label's place is in pixels already: made at scale 1.
  m_label = CreateControl(window(), platform::kStaticClass, NameOf(m_selected), kStaticText,
                          Layout{}, scale * (icon + 20), height / 2 - 8, 80 * scale, 20 * scale);
  m_tickAllowed = true;
  platform::SetTimer(window(), kTimer, kTimerMilliseconds);
}

void ModeIndicator::PlaceWindow(int iconWidth) {
  const int scale = layout().scale;
  const int width = scale * (iconWidth + 90);
  const int height = iconWidth + 20 * scale + 2;
  PlaceCentred(width, height, scale * (iconWidth + 20));
}

std::u16string ModeIndicator::NameOf(int mode) const {
  for (const ExistingMode& each : m_modes) {
    if (each.number == mode) {
      return each.name;
    }
  }
  return u"";
}

LResult ModeIndicator::OnMessage(uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case platform::WM_PAINT:
      DrawModeIcon(window(), ProgramModule(), m_selected, 10 * layout().scale, 10 * layout().scale);
      return 0;
    case KIVM_NEXTMODE:
      if (!Closing()) {
        StepToNextMode();
      }
      return 0;
    case platform::WM_TIMER:
      if (wParam == kTimer) {
        Tick();
      }
      return 0;
    case platform::WM_CLOSE:
      Close();
      return 0;
    default:
      return 0;
  }
}

void ModeIndicator::StepToNextMode() {
  // The next tick only sets this back and the one after it applies, so a mode stays 2 to 4 seconds
  // after the last step.
  m_tickAllowed = false;
  // Only modes that exist: a gap in the numbers is skipped, and every
  // existing mode can be reached.
  m_selected = NextExistingMode(m_modes, m_selected).value_or(m_selected);
  platform::SetWindowText(m_label, NameOf(m_selected));
  // Erasing is needed because the picture has transparent parts, through which the previous one
  // would show.
  platform::InvalidateRect(window(), platform::Erase::Yes);
}

void ModeIndicator::Tick() {
  if (Closing()) {
    return;
  }
  if (!m_tickAllowed) {
    m_tickAllowed = true;
    return;
  }
  // Comes before the switch, so that a next-mode message or tick arriving meanwhile is ignored.
  BeginClosing();
  platform::KillTimer(window(), kTimer);
  platform::ShowWindow(window(), false);
  // Asked again because a lock may have begun since OnInit.
  if (!IsLockHeld()) {
    SwitchFromIndicator(m_selected);
  }
  End(0);
}

}  // namespace kiv
