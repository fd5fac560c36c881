/*
 * Connects the password, call number, sound, screen and program settings of a mode to their
 * controls, and can play the sound or start the program at once. Load steps copy stored values
 * into the controls, and OnCommand stores what the user picks under the same keys. The sound and
 * program lists show one path each and open a file browser when they close. The password list
 * instead starts a dialog whose answers go to several keys, the password itself in masked form.
 * Create must come first, as the other steps work on the handles it saves.
 */
#include "KivTools/ui/settings/misc_page.h"
#include "KivTools/modes/misc_settings.h"

#include <algorithm>

#include "KivTools/config/language.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/file_browser.h"
#include "KivTools/ui/password_dialog.h"
#include "KivTools/ui/settings/masked_code.h"
#include "common/code_mask.h"
#include "common/config_file.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/create_process.h"
#include "platform/sound.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kPasswordStateKey = u"PasswordState";
constexpr std::u16string_view kPasswordLenKey = u"PasswordLen";
constexpr std::u16string_view kPasswordTimeoutKey = u"PasswordTimeout";
constexpr std::u16string_view kPasswordTypeKey = u"PasswordType";
constexpr std::u16string_view kPhoneNumberKey = u"PhoneNumber";
constexpr std::u16string_view kModeSoundKey = u"ModeSound";
constexpr std::u16string_view kScreenStateKey = u"ScreenState";
constexpr std::u16string_view kProgramKey = u"ProgramToRun";
constexpr size_t kPhoneNumberChars = 29;
// Position of "No Change" in the screen list, counted from 0; it has to follow if entries are
// inserted before it in FillFixedLists.
constexpr int kScreenNoChange = 5;

// Position of a stored number; an empty value selects the fallback.
int PositionOf(std::u16string_view value, int fallback) {
  // An empty screen state with fallback 5 selects position 5, whereas a stored "0" selects the
  // first entry.
  return value.empty() ? fallback : ReadsAs(value);
}

}  // namespace

void MiscPage::Create(const ConfigFile& language) {
  using platform::kButtonClass;
  using platform::kComboBoxClass;
  using platform::kStaticClass;
  auto text = [&language](std::u16string_view english) { return Translate(language, english); };
  // Unlike the other captions, this one keeps its handle, because OnCommand has to recognise its
  // commands.
  m_passwordLabel = Add(kStaticClass, text(u"Password"), kStaticTabStop, 15, 85, 55, 18);
  m_password = Add(kComboBoxClass, u"", kDropDownList, 80, 83, 140, 100);
  Add(kStaticClass, text(u"Call"), kStaticText, 15, 109, 50, 15);
  m_number = Add(platform::kEditClass, u"", kScrollingEditBox, 80, 107, 90, 20);
  platform::EditLimitText(m_number, kPhoneNumberChars);
  m_inputPanel = Add(kButtonClass, u"abc", kPushButton, 190, 107, 30, 20);
  Add(kStaticClass, text(u"Play"), kStaticText, 15, 134, 50, 15);
  m_sound = Add(kComboBoxClass, u"", kDropDownList, 80, 132, 115, 20);
  m_playSound = Add(kButtonClass, u">", kPushButton, 200, 132, 20, 20);
  Add(kStaticClass, text(u"Screen"), kStaticText, 15, 158, 50, 15);
  m_screen = Add(kComboBoxClass, u"", kDropDownList, 80, 156, 140, 120);
  m_program = Add(kComboBoxClass, u"", kDropDownList, 15, 180, 175, 20);
  m_startProgram = Add(kButtonClass, u">", kPushButton, 200, 180, 20, 20);
}

void MiscPage::FillFixedLists(const ConfigFile& language) {
  // The positions are what the mode file stores, and PasswordFlow writes "2" for "No Change", so
  // this order must stay.
  FillList(m_password, {u"Deactivate", u"Activate", u"No Change"}, &language);
  FillList(m_screen,
           {u"Screen Off", u"Screen On", u"Portrait", u"Landscape Left", u"Landscape Right",
            u"No Change", u"Screen Off on Call"},
           &language);
}

std::vector<LoadStep> MiscPage::LoadSteps() {
  return {
      {kProgramKey,
       [this](const ConfigFile& mode) { ShowOnlyEntry(m_program, mode.GetValue(kProgramKey)); }},
      {kModeSoundKey,
       [this](const ConfigFile& mode) { ShowOnlyEntry(m_sound, mode.GetValue(kModeSoundKey)); }},
      {kScreenStateKey,
       [this](const ConfigFile& mode) {
         platform::ComboBoxSetCurSel(m_screen,
                                     PositionOf(mode.GetValue(kScreenStateKey), kScreenNoChange));
       }},
      {kPhoneNumberKey,
       [this](const ConfigFile& mode) {
         platform::SetWindowText(m_number, mode.GetValue(kPhoneNumberKey));
       }},
      {kPasswordStateKey,
       [this](const ConfigFile& mode) {
         platform::ComboBoxSetCurSel(m_password,
                                     PositionOf(mode.GetValue(kPasswordStateKey),
                                                static_cast<int>(PasswordChoice::NoChange)));
       }},
  };
}

bool MiscPage::OnCommand(Hwnd control, uint16_t code) {
  const bool closeUp = code == platform::CBN_CLOSEUP;
  if (control == m_password) {
    // Closing the list starts the flow, not a changed selection, so choosing the entry already
    // shown opens the dialog again.
    if (closeUp) {
      host().MarkChanged();
      PasswordFlow();
    }
  } else if (control == m_number) {
    // Only an edited box is stored, so a notification without an edit leaves the mode as it is.
    if (platform::EditGetModify(m_number)) {
      // A ">" ends a value in the mode file, so the typed text passes through WithoutEntryMarks
      // first.
      Store(kPhoneNumberKey,
            WithoutEntryMarks(platform::GetWindowText(m_number, kPhoneNumberChars)));
    }
  } else if (control == m_inputPanel) {
    host().ToggleInputPanel(m_number);
  } else if (control == m_sound) {
    // The list offers just the current path, so a new choice would never show as a changed
    // selection; closing it is the signal to browse.
    if (closeUp) {
      PickInto(m_sound, u".wav", kModeSoundKey);
    }
  } else if (control == m_playSound) {
    // Plays the path shown in the list, saved or not, and returns without waiting for the sound to
    // end.
    platform::PlaySound(SelectedText(m_sound), platform::SND_ASYNC);
  } else if (control == m_screen) {
    if (code == platform::CBN_SELCHANGE) {
      Store(kScreenStateKey, platform::ComboBoxGetCurSel(m_screen));
    }
  } else if (control == m_program) {
    if (closeUp) {
      PickInto(m_program, u".exe|.lnk", kProgramKey);
    }
  } else if (control == m_startProgram) {
    platform::CreateProcess(SelectedText(m_program), u"", platform::CREATE_NEW_CONSOLE);
  } else {
    // The password caption's commands count as handled though nothing is done; false tells the
    // caller that the control is not one of this page's.
    return control == m_passwordLabel;
  }
  return true;
}

void MiscPage::PasswordFlow() {
  const int position = platform::ComboBoxGetCurSel(m_password);
  // "No Change" needs no password, so only the state is stored and the code, timeout and type keep
  // their old values.
  if (position == static_cast<int>(PasswordChoice::NoChange)) {
    Store(kPasswordStateKey, u"2");
    return;
  }
  PasswordRequest request;
  // A negative stored timeout becomes 0 here; converted directly, -1 would turn into a huge
  // unsigned number of minutes.
  request.promptMinutes =
      static_cast<unsigned>(std::max(0, ReadsAs(mode().GetValue(kPasswordTimeoutKey))));
  PasswordDialog dialog;
  dialog.Run(request);
  // Without a confirmed password the choice cannot stand, so both the list and the stored state go
  // back to "No Change" and the old code is left alone.
  if (request.result != 1) {
    platform::ComboBoxSetCurSel(m_password, static_cast<int>(PasswordChoice::NoChange));
    Store(kPasswordStateKey, u"2");
    return;
  }
  // The mask is applied to a copy, and only that copy is written to the mode.
  std::u16string masked = request.password;
  ApplyCodeMask(masked, masked.size());
  host().MarkChanged();
  // A masked character can be ">", so the code is written together with its length rather than
  // through Store.
  StoreMaskedCode(mode(), kPasswordLenKey, kPasswordValueKey, masked);
  Store(kPasswordTimeoutKey, static_cast<int>(request.promptMinutes));
  // The position is 0 or 1 here, since "No Change" returned earlier; deactivating asks for a
  // password just as activating does.
  Store(kPasswordStateKey, position);
  Store(kPasswordTypeKey, static_cast<int>(request.kind));
}

// Serves both path lists. The same browser result is shown and stored, which keeps the list and
// its key in step.
void MiscPage::PickInto(Hwnd list, std::u16string_view filter, std::u16string_view key) {
  host().MarkChanged();
  FileBrowser browser;
  browser.Run(filter);
  ShowOnlyEntry(list, browser.result());
  Store(key, browser.result());
}

}  // namespace kiv::settings
