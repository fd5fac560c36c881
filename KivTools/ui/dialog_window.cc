/*
 * Finds a window kind's template, runs it and sorts its messages. RunModal blocks until the dialog
 * ends, while CreateModeless returns a handle at once; both measure the density first, since
 * Initialise takes the layout scale from it. Messages arrive in HandleMessage, where the
 * initialisation message stores the handle, then makes the brush, the layout and the controls, and
 * the destroy message releases the brush. Modal windows of one thread share a pointer to the
 * innermost one.
 */
#include "KivTools/ui/dialog_window.h"

#include <algorithm>
#include <utility>

#include "KivTools/resources/resources.h"
#include "platform/dialog.h"
#include "platform/resource.h"
#include "platform/shell_ui.h"

namespace kiv {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

DialogWindow::~DialogWindow() = default;

namespace {

// The modal window of this thread that runs innermost: it owns a window
// opened from its handlers, so that bringing it to the front brings that
// window too.
thread_local const DialogWindow* t_innermost = nullptr;

}  // namespace

int64_t DialogWindow::RunModal(platform::WindowProc proc, Hwnd owner) {
  MeasureDpiScale();
  std::optional<platform::DialogTemplate> dialog =
      platform::FindDialogTemplate(ProgramModule(), m_kind.dialogTemplate);
  if (!dialog) {
    return -1;
  }
  if (owner == Hwnd::None && t_innermost != nullptr) {
    owner = t_innermost->window();
  }
  // Nested runs form a stack kept in these local variables: when window A opens B, B saves A here,
  // and the restore after the call makes A innermost again.
  const DialogWindow* outer = std::exchange(t_innermost, this);
  int64_t result = platform::DialogBoxIndirectParam(*dialog, owner, std::move(proc));
  t_innermost = outer;
  m_window = Hwnd::None;
  return result;
}

Hwnd DialogWindow::CreateModeless(platform::WindowProc proc) {
  MeasureDpiScale();
  std::optional<platform::DialogTemplate> dialog =
      platform::FindDialogTemplate(ProgramModule(), m_kind.dialogTemplate);
  if (!dialog) {
    return Hwnd::None;
  }
  return platform::CreateDialogIndirectParam(*dialog, Hwnd::None, std::move(proc));
}

LResult DialogWindow::HandleMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (std::optional<LResult> colour = m_colours.Answer(message, wParam)) {
    return *colour;
  }
  switch (message) {
    case platform::WM_INITDIALOG:
      Initialise(hwnd);
      return 1;
    case platform::WM_ACTIVATE:
      if (m_kind.activateFlags) {
        RepeatFullScreen(hwnd, *m_kind.activateFlags);
      }
      // Unlike the initialisation and destroy messages, this one still goes on to OnMessage.
      break;
    case platform::WM_DESTROY:
      OnDestroy();
      m_colours.Release();
      return 0;
    default:
      break;
  }
  return OnMessage(message, wParam, lParam);
}

LResult DialogWindow::OnMessage(uint32_t, WParam, LParam) {
  return 0;
}

void DialogWindow::Initialise(Hwnd hwnd) {
  // The handle comes first, because AddControl and End read it, also from within OnInit.
  m_window = hwnd;
  if (m_kind.steps != FullScreenSteps::None && !FullScreenDialogSetup(hwnd, m_kind.steps)) {
    // The dialog is already ending, so OnInit is skipped: a handler that runs after this must cope
    // with controls that were never made.
    return;
  }
  m_colours.Create();
  m_layout = Layout{0, 0, LayoutScale()};
  OnInit();
}

Hwnd DialogWindow::AddControl(std::u16string_view className, std::u16string_view text,
                              uint32_t style, int x, int y, int width, int height) const {
  return CreateControl(m_window, className, text, style, m_layout, x, y, width, height);
}

void DialogWindow::End(int64_t result) const {
  platform::EndDialog(m_window, result);
}

namespace {

// Halved as the device does it, but never off the screen's top left.
int Centre(int screen, int size) {
  return std::max(0, (screen - size) / 2);
}

}  // namespace

void DialogWindow::PlaceCentred(int width, int height, std::optional<int> centred) const {
  const int screenWidth = platform::GetSystemMetrics(platform::SM_CXSCREEN);
  const int screenHeight = platform::GetSystemMetrics(platform::SM_CYSCREEN);
  // On a 240 x 320 screen a 200 x 100 window lands at (20, 110); with a centred height of 60 its
  // top moves to (320 - 60) / 2 = 130.
  platform::MoveWindow(m_window, Centre(screenWidth, width),
                       Centre(screenHeight, centred.value_or(height)), width, height,
                       platform::Repaint::Yes);
  platform::SetForegroundWindow(m_window);
}

void DialogWindow::BeginClosing(WhileClosing look) {
  // Only a mark: a click is ignored where the handler asks Closing() first.
  m_closing = true;
  if (look == WhileClosing::Hidden) {
    platform::ShowWindow(m_window, false);
  }
}

void DialogWindow::Close() {
  BeginClosing();
  End(0);
}

}  // namespace kiv
