/*
 * Asks for a password twice, with its kind and a prompt time, and hands the accepted values back
 * through the caller's PasswordRequest. Run lends that request to the dialog while RunModal is
 * running: OnInit reads the preset from it and Validate fills it once the checks have passed. The
 * strength tests and the conversions between prompt entries and minutes touch no window, so they
 * can be used without a dialog. A refusal only changes the message line, and the user can try
 * again.
 */
#include "KivTools/ui/password_dialog.h"

#include <algorithm>
#include <array>

#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/control_styles.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/password.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

// Centred, scrolling, typed characters hidden.
constexpr uint32_t kPasswordField = kScrollingEditBox | platform::ES_PASSWORD;

// The texts are also the data: Validate hands the chosen one to PromptMinutes, so an entry needs
// "min" or "h" in it, and OnInit looks a preset up by exact text, so the spelling must match
// PromptEntry.
constexpr std::array<std::u16string_view, 10> kPromptEntries{
    u"0 min", u"1 min", u"5 min", u"15 min", u"30 min", u"1 h", u"1.5 h", u"2 h", u"12 h", u"25 h"};

constexpr int kMinutesPerHour = 60;

// ASCII digits only: digits of other scripts make a PIN fail with code 2.
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

Strength CheckPinStrength(std::u16string_view pin) {
  if (pin.size() == 1) {
    return {1};
  }
  // all_of is true for an empty range, so the empty PIN needs a test of its own.
  if (pin.empty() || !std::all_of(pin.begin(), pin.end(), IsDigit)) {
    return {2};
  }
  // Half the length is rounded down: "112" has two 1s against 3 / 2 = 1 and fails, "1122" has two
  // against 2 and passes.
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
    if (static_cast<size_t>(std::count(pin.begin(), pin.end(), digit)) > pin.size() / 2) {
      return {3};
    }
  }
  return {0};
}

Strength CheckAlphanumericStrength(std::u16string_view password) {
  if (password.size() < 4) {
    return {1};
  }
  bool digit = false, lower = false, upper = false, other = false;
  for (char16_t c : password) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c >= u'a' && c <= u'z') {
      lower = true;
    } else if (c >= u'A' && c <= u'Z') {
      upper = true;
    } else if (c >= 33 && c <= 126) {
      other = true;
    }
  }
  // Spaces, control and non-ASCII characters count towards the length but towards no class: "ab
  // c1" has only lower case and digits, so two classes are absent and it gets 4.
  const int absent = !digit + !lower + !upper + !other;
  return {absent >= 2 ? 4 : 0};
}

unsigned PromptMinutes(std::u16string_view entry) {
  // Raised to 0 first, since a negative number would become a huge unsigned one.
  const unsigned whole = static_cast<unsigned>(std::max(0, ReadsAs(entry)));
  if (entry.find(u"min") != std::u16string_view::npos) {
    return whole;
  }
  if (entry.find(u'h') == std::u16string_view::npos) {
    return 0;
  }
  unsigned minutes = whole * kMinutesPerHour;
  // What follows the point is read as tenths, so one digit is expected there: "1.5 h" gives 60 + 5
  // * 60 / 10 = 90.
  if (size_t point = entry.find(u'.'); point != std::u16string_view::npos) {
    const unsigned tenths = static_cast<unsigned>(std::max(0, ReadsAs(entry.substr(point + 1))));
    minutes += tenths * kMinutesPerHour / 10;
  }
  return minutes;
}

std::u16string PromptEntry(unsigned minutes) {
  // Format is given an int, so larger values are capped at the highest int. The hours are whole
  // ones: 90 / 60 shows as "1 h".
  const int value = static_cast<int>(std::min<unsigned>(minutes, 0x7FFFFFFF));
  if (minutes >= static_cast<unsigned>(kMinutesPerHour)) {
    return Format(u"%d h", {value / kMinutesPerHour});
  }
  return Format(u"%d min", {value});
}

PasswordDialog::PasswordDialog()
    : WindowOfKind({kToolsDialog, FullScreenSteps::All, kHideTaskBarInputButtonAndStart}) {}

void PasswordDialog::Run(PasswordRequest& request) {
  // Set before RunModal, because OnInit already reads the preset through it. The request stays the
  // caller's, so the pointer is dropped afterwards.
  m_request = &request;
  m_inputPanel.Forget();
  request.result = 0;
  RunModal();
  m_request = nullptr;
}

void PasswordDialog::OnInit() {
  using platform::kButtonClass;
  using platform::kComboBoxClass;
  using platform::kEditClass;
  using platform::kStaticClass;
  ConfigFile language = OpenLanguage();
  auto text = [&language](std::u16string_view english) { return Translate(language, english); };
  m_message = AddControl(kStaticClass, text(u"Enter the password"), kCentredText, 20, 15, 200, 30);
  m_inputPanelButton = AddControl(kButtonClass, u"abc", kPushButton, 165, 83, 30, 20);
  m_kinds = AddControl(kComboBoxClass, u"", kDropDownList, 40, 55, 180, 120);
  m_password = AddControl(kEditClass, u"", kPasswordField, 40, 83, 110, 20);
  m_confirmation = AddControl(kEditClass, u"", kPasswordField, 40, 105, 110, 20);
  AddControl(kButtonClass, u"", kGroupBox, 15, 40, 210, 90);
  AddControl(kStaticClass, text(u"Prompt if device unused for"), kStaticText, 20, 140, 100, 45);
  m_prompts = AddControl(kComboBoxClass, u"", kDropDownList, 135, 145, 80, 120);
  AddControl(kButtonClass, u"", kGroupBox, 15, 125, 210, 65);
  m_validate = AddControl(kButtonClass, text(u"Validate"), kPushButton, 55, 200, 60, 20);
  m_cancel = AddControl(kButtonClass, text(u"Cancel"), kPushButton, 135, 200, 60, 20);
  // What is typed is what is kept: the fields take no more than is read.
  platform::EditLimitText(m_password, kPasswordChars);
  platform::EditLimitText(m_confirmation, kPasswordChars);

  // The order matters: Validate takes position 0 as strong alphanumeric and any other as a PIN.
  platform::ComboBoxAddString(m_kinds, text(u"Strong alphanumeric"));
  platform::ComboBoxAddString(m_kinds, text(u"Simple PIN"));
  platform::ComboBoxSetCurSel(m_kinds, 0);
  language.Close();

  for (std::u16string_view entry : kPromptEntries) {
    platform::ComboBoxAddString(m_prompts, entry);
  }
  platform::ComboBoxSetCurSel(m_prompts, 0);
  // "0 min" stays selected when no entry has the preset's text: 15 finds "15 min", 7 finds
  // nothing.
  int preset =
      platform::ComboBoxFindStringExact(m_prompts, -1, PromptEntry(m_request->promptMinutes));
  if (preset >= 0) {
    platform::ComboBoxSetCurSel(m_prompts, preset);
  }
}

LResult PasswordDialog::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_CLOSE) {
    m_request->result = 0;
    End(0);
  } else if (message == platform::WM_COMMAND) {
    Hwnd from = static_cast<Hwnd>(lParam);
    // Commands that come from no control, such as a menu's, carry no window handle.
    if (from == Hwnd::None) {
      return 0;
    }
    if (from == m_validate) {
      Validate();
    } else if (from == m_cancel) {
      m_request->result = 0;
      End(0);
    } else if (from == m_inputPanelButton) {
      m_inputPanel.Toggle(m_password);
    }
  }
  return 0;
}

void PasswordDialog::Validate() {
  const std::u16string password = platform::GetWindowText(m_password, kPasswordChars);
  const std::u16string confirmation = platform::GetWindowText(m_confirmation, kPasswordChars);
  // An active device password is checked first, but it must still match the confirmation and pass
  // the strength test of the chosen kind.
  if (platform::GetPasswordActive() && !platform::CheckPassword(password)) {
    Refuse(u"Wrong Password");
    return;
  }
  if (password != confirmation) {
    Refuse(u"Passwords don't match");
    return;
  }
  const int kind = platform::ComboBoxGetCurSel(m_kinds);
  const Strength strength =
      kind != 0 ? CheckPinStrength(password) : CheckAlphanumericStrength(password);
  if (!strength.passes()) {
    Refuse(u"Password Not Enough Complex");
    return;
  }
  const int prompt = platform::ComboBoxGetCurSel(m_prompts);
  m_request->promptMinutes =
      prompt >= 0 ? PromptMinutes(platform::ComboBoxGetLBText(m_prompts, prompt)) : 0;
  // Written only after the last check, so a refused attempt leaves the request's password and kind
  // as they were.
  m_request->result = 1;
  m_request->password = password;
  m_request->kind = kind != 0 ? PasswordKind::SimplePin : PasswordKind::StrongAlphanumeric;
  End(1);
}

void PasswordDialog::Refuse(std::u16string_view english) {
  // OnInit has closed its language file by now, so it is opened again for this one text.
  ConfigFile language = OpenLanguage();
  platform::SetWindowText(m_message, Translate(language, english));
  language.Close();
}

}  // namespace kiv
