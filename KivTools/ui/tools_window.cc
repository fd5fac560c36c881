/*
 * Shows the home screen as a modal window and opens one of three sub-windows from its buttons.
 * OnInit creates the buttons, and OnMessage compares the sender of a command with their handles to
 * choose what to run. RunSubWindow brackets each sub-window by disabling and re-enabling the
 * buttons, so a second one cannot be started from here meanwhile.
 */
#include "KivTools/ui/tools_window.h"

#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/field_sizes.h"
#include "KivTools/ui/mode_manager.h"
#include "KivTools/ui/open_window.h"
#include "KivTools/ui/settings/settings_editor.h"
#include "KivTools/ui/switch_options.h"
#include "common/mode_windows.h"
#include "platform/controls.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

}  // namespace

void RunToolsWindow() {
  // Checked before a ToolsWindow is constructed, so a second start creates no window of its own.
  if (BringOpenWindowToFront(kToolsWindowTitle)) {
    return;
  }
  ToolsWindow tools;
  tools.Run();
}

ToolsWindow::ToolsWindow()
    : WindowOfKind({kToolsDialog, FullScreenSteps::KeepInputPanelHideStart,
                    kHideTaskBarInputButtonAndStart}) {}

void ToolsWindow::Run() {
  RunModal();
}

void ToolsWindow::OnInit() {
  ConfigFile language = OpenLanguage();
  auto caption = [&](std::u16string_view english) {
    return TranslateToField(language, english, kCaptionField);
  };
  // The product name and version are shown as they stand; the button captions go through the
  // language file.
  m_title = AddControl(platform::kStaticClass, u"Kivanta", kPlainCentredText, 20, 10, 200, 20);
  m_version = AddControl(platform::kStaticClass, u"Version 6.2 Beta 2", kPlainCentredText, 20, 185,
                         200, 20);
  m_manage = AddControl(platform::kButtonClass, caption(u"Manage"), kPushButton, 50, 50, 140, 20);
  m_configure =
      AddControl(platform::kButtonClass, caption(u"Configure"), kPushButton, 50, 80, 140, 20);
  m_control =
      AddControl(platform::kButtonClass, caption(u"Control"), kPushButton, 50, 110, 140, 20);
  m_quit = AddControl(platform::kButtonClass, caption(u"Quit"), kPushButton, 50, 140, 140, 20);
  m_frame = AddControl(platform::kButtonClass, u"", kGroupBox, 30, 30, 180, 142);
  language.Close();
  // Focus can be set only after the button has been created.
  platform::SetFocus(m_configure);
}

void ToolsWindow::EnableButtons(platform::Enabled enabled) {
  for (Hwnd button : {m_manage, m_configure, m_control, m_quit}) {
    platform::EnableWindow(button, enabled);
  }
}

// Relies on open returning only after its window has closed; if it returned earlier, the buttons
// would be usable again while that window was still showing.
void ToolsWindow::RunSubWindow(void (*open)()) {
  EnableButtons(platform::Enabled::No);
  open();
  EnableButtons(platform::Enabled::Yes);
}

LResult ToolsWindow::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_CLOSE) {
    Close();
    return 0;
  }
  // Commands that arrive after closing has begun are ignored, so they cannot open a sub-window
  // from a window that is going away.
  if (message != platform::WM_COMMAND || Closing()) {
    return 0;
  }
  Hwnd from = static_cast<Hwnd>(lParam);
  if (from == Hwnd::None) {
    return 0;
  }
  if (from == m_manage) {
    RunSubWindow(&RunModeManager);
  } else if (from == m_configure) {
    RunSubWindow(&RunSettingsEditor);
  } else if (from == m_control) {
    RunSubWindow(&RunSwitchOptions);
  } else if (from == m_quit) {
    // "Quit" hides the window while it closes and ends it with result 0, whereas WM_CLOSE goes
    // through Close().
    BeginClosing(WhileClosing::Hidden);
    End(0);
  }
  return 0;
}

}  // namespace kiv
