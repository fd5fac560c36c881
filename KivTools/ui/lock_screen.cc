/*
 * Asks for a mode and a length and starts a lock, or, while one is held, shows a notice that can
 * stop it. OnInit picks the face once from IsLockHeld, and the later handlers go by that stored
 * face. Button taps reach OnCommand through OnMessage, which drops them once closing has begun.
 * Both Lock and StopOrQuit begin closing first, then do the switching work, then end the dialog.
 */
#include "KivTools/ui/lock_screen.h"

#include "KivTools/config/global_config.h"
#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/switching/switching_core.h"
#include "KivTools/switching/window_switches.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/field_sizes.h"
#include "KivTools/ui/message_dialog.h"
#include "KivTools/ui/open_window.h"
#include "common/config_file.h"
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

}  // namespace

void OpenLockScreen() {
  MeasureDpiScale();
  if (BringOpenWindowToFront(kLockWindowTitle)) {
    return;
  }
  // The object can live on the stack because Run is modal and returns only after the dialog has
  // ended.
  LockScreen lock;
  lock.Run();
}

LockScreen::LockScreen()
    : WindowOfKind(
          {kMenuDialog, FullScreenSteps::InitAndForeground, kHideTaskBarInputButtonAndStart}) {}

void LockScreen::Run() {
  RunModal();
}

void LockScreen::OnInit() {
  // OpenLockScreen finds an open window by this title, so the two must stay the same.
  platform::SetWindowText(window(), kLockWindowTitle);
  m_face = IsLockHeld() ? Face::Notice : Face::Request;
  if (m_face == Face::Notice) {
    ShowNotice();
  } else {
    ShowRequest();
  }
}

void LockScreen::ShowNotice() {
  ConfigFile language = OpenLanguage();
  m_text = AddControl(platform::kStaticClass, u"", kCentredText, 10, 5, 140, 18);
  PlaceWindow(160, 54);
  m_stopOrQuit =
      AddControl(platform::kButtonClass, TranslateToField(language, u"Stop", kCaptionField),
                 kPushButton, 30, 27, 100, 18);
  platform::SetFocus(m_stopOrQuit);
  ConfigFile current;
  // During a lock the default mode is the locked one, so its file gives the name to show.
  current.Open(ModeFilePath(ReadGlobalValue(keys::kDefaultMode)));
  std::u16string name = current.GetValue(u"Mode Name").substr(0, kModeNameText - 1);
  platform::SetWindowText(m_text,
                          name + u" - " + TranslateToField(language, u"Locked", kCaptionField));
  language.Close();
  platform::SetTimer(window(), kNoticeTimer, kNoticeMilliseconds);
}

void LockScreen::ShowRequest() {
  ConfigFile language = OpenLanguage();
  auto caption = [&](std::u16string_view english) {
    return TranslateToField(language, english, kCaptionField);
  };
  m_text = AddControl(platform::kStaticClass, caption(u"Lock"), kCentredText, 15, 5, 100, 18);
  m_modeList = AddControl(platform::kComboBoxClass, u"", kDropDownList, 15, 27, 100, 180);
  m_lock = AddControl(platform::kButtonClass, caption(u"Lock"), kPushButton, 15, 74, 100, 18);
  m_stopOrQuit = AddControl(platform::kButtonClass, caption(u"Quit"), kPushButton, 15, 94, 100, 18);
  language.Close();
  // The picker's window class has to be registered before the control is created.
  platform::InitCommonControlsEx(platform::ICC_DATE_CLASSES);
  m_picker = AddControl(platform::kDateTimePickClass, u"", kTimePicker, 15, 49, 100, 18);
  platform::DateTimeSetFormat(m_picker, u"HH:mm");
  // Starting from the current time keeps the date part valid; only hour and minute are used, here
  // 00:20.
  platform::SystemTime twentyMinutes = platform::GetLocalTime();
  twentyMinutes.hour = 0;
  twentyMinutes.minute = 20;
  twentyMinutes.second = 0;
  twentyMinutes.milliseconds = 0;
  platform::DateTimeSetSystemTime(m_picker, twentyMinutes);
  PlaceWindow(130, 120);
  for (ExistingMode& mode : ReadExistingModes()) {
    if (!mode.name.empty()) {
      // Nameless modes are left out of both lists, so a position in one fits the other: with modes
      // 1 to 5 and 2 nameless, position 2 is mode 4. The text is added before the move empties the
      // name.
      platform::ComboBoxAddString(m_modeList, mode.name.substr(0, kModeNameText - 1));
      m_listed.push_back(std::move(mode));
    }
  }
  platform::ComboBoxSetCurSel(m_modeList, 0);
}

void LockScreen::PlaceWindow(int width, int height) {
  const int scale = layout().scale;
  PlaceCentred(width * scale, height * scale);
}

LResult LockScreen::OnMessage(uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_TIMER:
      if (wParam == kNoticeTimer && m_face == Face::Notice) {
        Close();
      }
      break;
    case platform::WM_CLOSE:
      Close();
      break;
    case platform::WM_COMMAND:
      if (!Closing()) {
        OnCommand(static_cast<Hwnd>(lParam));
      }
      break;
    default:
      break;
  }
  return 0;
}

void LockScreen::OnCommand(Hwnd from) {
  // Buttons the current face did not create are None too, so a command without a control must not
  // reach the comparisons.
  if (from == Hwnd::None) {
    return;
  }
  if (from == m_stopOrQuit) {
    StopOrQuit();
  } else if (from == m_lock && m_face == Face::Request) {
    Lock();
  }
}

void LockScreen::StopOrQuit() {
  BeginClosing(WhileClosing::Hidden);
  if (m_face == Face::Notice) {
    // Stops the timer first, so that no tick closes the dialog while the lock is being ended.
    platform::KillTimer(window(), kNoticeTimer);
    StopLock();
  }
  Close();
}

void LockScreen::Lock() {
  const int position = platform::ComboBoxGetCurSel(m_modeList);
  // The position is -1 when nothing is selected, as with an empty list.
  if (position < 0 || position >= static_cast<int>(m_listed.size())) {
    return;
  }
  std::optional<platform::SystemTime> length = platform::DateTimeGetSystemTime(m_picker);
  // A time that cannot be read counts as 00:00 and is refused below.
  LockDuration duration{length ? length->hour : 0, length ? length->minute : 0};
  // A lock of no length is refused: the window stays for another choice.
  if (duration.hours == 0 && duration.minutes == 0) {
    MessageDialog notice;
    notice.Show(u"Choose how long the lock lasts", u"OK", u"");
    return;
  }
  BeginClosing(WhileClosing::Hidden);
  BeginLock(m_listed[position].number, duration);
  Close();
}

}  // namespace kiv
