/*
 * Builds a modal window with one push button per mode found on the device and turns a tap into a
 * mode switch, a program start or a nested window. OnInit creates the buttons and records which
 * handle belongs to which mode number; OnMessage passes each command's control handle to
 * OnCommand, which looks it up there. The lock hold is read when the window opens and again on a
 * tap, because it can change in between.
 */
#include "KivTools/ui/mode_menu.h"

#include "KivTools/config/global_config.h"
#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/window_switches.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/field_sizes.h"
#include "KivTools/ui/open_window.h"
#include "KivTools/ui/tools_window.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/shell_ui.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr int kRow = 22;

}  // namespace

void RunModeMenu() {
  if (BringOpenWindowToFront(kMenuWindowTitle)) {
    return;
  }
  ModeMenu menu;
  menu.Run();
}

ModeMenu::ModeMenu()
    : WindowOfKind(
          {kMenuDialog, FullScreenSteps::InitAndForeground, kHideTaskBarInputButtonAndStart}) {}

void ModeMenu::Run() {
  RunModal();
}

void ModeMenu::OnInit() {
  m_current = ReadsAs(ReadGlobalValue(keys::kDefaultMode));
  if (IsLockHeld()) {
    // The lock screen takes the menu's place.
    StartMainProgram(u"Lock");
    // Leaving here keeps m_modeButtons empty and the three fixed handles at Hwnd::None.
    Close();
    return;
  }
  std::vector<ExistingMode> modes = ReadExistingModes();
  int row = 0;
  for (const ExistingMode& mode : modes) {
    // The cut only affects the caption: a tap is matched by handle and switches by number, so
    // equal or shortened names stay distinct.
    std::u16string name = mode.name.substr(0, kModeNameText - 1);
    Hwnd button =
        AddControl(platform::kButtonClass, name, kPushButton, 15, 5 + kRow * row++, 100, 18);
    m_modeButtons.push_back({mode.number, button});
  }
  const int count = static_cast<int>(modes.size());
  PlaceWindow(count);
  // Greying goes by number, so a current mode that has no file leaves every button enabled.
  for (const ModeButton& each : m_modeButtons) {
    if (each.mode == m_current) {
      platform::EnableWindow(each.button, platform::Enabled::No);
    }
  }
  ConfigFile language = OpenLanguage();
  auto caption = [&](std::u16string_view english) {
    return TranslateToField(language, english, kCaptionField);
  };
  m_settings = AddControl(platform::kButtonClass, caption(u"Settings"), kPushButton, 15,
                          10 + kRow * count, 100, 18);
  m_lock = AddControl(platform::kButtonClass, caption(u"Lock"), kPushButton, 15, 30 + kRow * count,
                      100, 18);
  m_quit = AddControl(platform::kButtonClass, caption(u"Quit"), kPushButton, 15, 50 + kRow * count,
                      100, 18);
  language.Close();
}

void ModeMenu::PlaceWindow(int rows) {
  const int scale = layout().scale;
  const int width = 130 * scale;
  // With 3 rows "Quit" starts at 50 + 66 = 116 and ends at 134; the height of 140 leaves 6 units
  // below it.
  const int height = (74 + kRow * rows) * scale;
  PlaceCentred(width, height);
}

LResult ModeMenu::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_CLOSE) {
    Close();
  } else if (message == platform::WM_COMMAND && !Closing()) {
    OnCommand(static_cast<Hwnd>(lParam));
  }
  return 0;
}

void ModeMenu::OnCommand(Hwnd from) {
  // Without this check, a command that names no control would match a fixed button not yet
  // created.
  if (from == Hwnd::None) {
    return;
  }
  for (const ModeButton& each : m_modeButtons) {
    if (from == each.button) {
      BeginClosing(WhileClosing::Hidden);
      // A lock that began after the menu opened turns the tap into a plain close.
      if (!IsLockHeld()) {
        SwitchFromMenu(each.mode);
      }
      Close();
      return;
    }
  }
  if (from == m_settings) {
    BeginClosing(WhileClosing::Hidden);
    // Sampled before the tools window runs, so the hold at the time of the tap decides, not one
    // set in there.
    const bool held = IsLockHeld();
    RunToolsWindow();
    if (!held) {
      ReapplyCurrentMode(ReapplyCaller::MenuSettings);
    }
    Close();
  } else if (from == m_lock) {
    BeginClosing(WhileClosing::Hidden);
    StartMainProgram(u"Lock");
    Close();
  } else if (from == m_quit) {
    Close();
  }
}

}  // namespace kiv
