/*
 * Shows the contacts' telephone numbers in a list and hands the picked rows back through
 * m_entries. OnInit builds the controls, presses the Control key and loads the contacts; OnCommand
 * then acts on the buttons until one of them ends the dialog. The Control key is pressed for the
 * system, not just for this window, so each way out releases it. m_controlHeld keeps presses and
 * releases paired.
 */
#include "KivTools/ui/contacts_picker.h"

#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/control_styles.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/keyboard.h"
#include "platform/pocket_outlook.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr size_t kCustomNumberChars = 150;

// One place of the field is kept for a terminator: a field of 30 leaves at most 29 characters. The
// field must be at least 1, as 0 would wrap round and cut nothing.
std::u16string Cut(std::u16string text, size_t field) {
  if (text.size() > field - 1) {
    text.resize(field - 1);
  }
  return text;
}

// A contact's numbers in the order the picker lists them from the top.
std::vector<std::u16string> NumbersOf(const platform::PoomContact& contact) {
  std::vector<std::u16string> numbers;
  for (const auto& number : {contact.HomeTelephoneNumber(), contact.MobileTelephoneNumber(),
                             contact.BusinessTelephoneNumber(), contact.Home2TelephoneNumber(),
                             contact.CarTelephoneNumber()}) {
    // Absent and empty numbers are both dropped, so a contact without numbers gets no row.
    if (number && !number->empty()) {
      numbers.push_back(*number);
    }
  }
  return numbers;
}

void InsertRow(Hwnd list, std::u16string_view name, std::u16string_view number) {
  // Position 0 pushes the earlier rows down, so the row inserted last stands at the top.
  int row = platform::ListViewInsertItem(list, 0, name);
  platform::ListViewSetItemText(list, row, 1, number);
}

}  // namespace

ContactsPicker::ContactsPicker()
    : WindowOfKind({kToolsDialog, FullScreenSteps::All, kHideTaskBarInputButtonAndStart}) {}

int64_t ContactsPicker::Run() {
  // The same picker can be run again; without this a closed second run could still show the first
  // run's picks.
  m_entries.clear();
  return RunModal();
}

void ContactsPicker::OnInit() {
  m_inputPanel.Forget();
  ConfigFile language = OpenLanguage();
  m_all =
      AddControl(platform::kButtonClass, Translate(language, u"All"), kPushButton, 25, 200, 60, 20);
  m_add =
      AddControl(platform::kButtonClass, Translate(language, u"Add"), kPushButton, 90, 200, 60, 20);
  m_cancel = AddControl(platform::kButtonClass, Translate(language, u"Cancel"), kPushButton, 155,
                        200, 60, 20);
  m_numberBox = AddControl(platform::kEditClass, u"", kScrollingEditBox, 40, 5, 155, 20);
  m_keyboard = AddControl(platform::kButtonClass, u"abc", kPushButton, 200, 5, 30, 20);
  m_custom = AddControl(platform::kButtonClass, u"+", kPushButton, 10, 5, 22, 20);
  m_list = AddControl(platform::kListViewClass, u"", kReportList, 10, 30, 220, 160);
  platform::ListViewInsertColumn(m_list, 0, Translate(language, u"Name"), layout().Width(110));
  platform::ListViewInsertColumn(m_list, 1, Translate(language, u"Number"), layout().Width(108));
  language.Close();
  // Pressed before loading, so that typed numbers can be picked with single taps even when
  // LoadContacts gives up early.
  PressControl();
  LoadContacts();
}

void ContactsPicker::LoadContacts() {
  // Declared first and so destroyed last: the Outlook objects below must be released before their
  // COM apartment ends.
  platform::ComApartment apartment;
  std::optional<platform::PoomApplication> application = platform::PoomApplication::Create();
  if (!apartment.ok() || !application || !application->Logon()) {
    return;
  }
  std::optional<platform::PoomFolder> folder =
      application->GetDefaultFolder(platform::OutlookFolder::Contacts);
  std::optional<platform::PoomItems> items = folder ? folder->Items() : std::nullopt;
  // A missing folder, item collection or count comes to 0 here; the loop is skipped, but Logoff
  // still runs.
  std::optional<int> count = items ? items->Count() : std::nullopt;
  // From the last contact back, each row inserted at the top: the list
  // shows the store's order.
  for (int index = count.value_or(0); index >= 1; --index) {
    std::optional<platform::PoomItem> item = items->Item(index);
    std::optional<platform::PoomContact> contact = item ? item->QueryContact() : std::nullopt;
    // An item that gives no contact ends the loading: the contacts after it in the store are
    // already listed, those before it are left out.
    if (!contact) {
      break;
    }
    // A missing part leaves its side of the space empty: first name "Ann" alone gives "Ann " with
    // a trailing space.
    std::u16string name =
        contact->FirstName().value_or(u"") + u" " + contact->LastName().value_or(u"");
    // Each number goes in above the one before, so home, mobile and car read car, mobile, home
    // from the top.
    for (const std::u16string& number : NumbersOf(*contact)) {
      InsertRow(m_list, name, number);
    }
  }
  application->Logoff();
}

void ContactsPicker::OnDestroy() {
  // Does nothing when a button or the close message has already released the key.
  ReleaseControl();
}

LResult ContactsPicker::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_COMMAND) {
    OnCommand(static_cast<Hwnd>(lParam));
  } else if (message == platform::WM_CLOSE) {
    m_entries.clear();
    ReleaseControl();
    End(0);
  }
  return 0;
}

void ContactsPicker::OnCommand(Hwnd from) {
  // Commands from something other than a control, such as a menu, carry no window handle.
  if (from == Hwnd::None) {
    return;
  }
  if (from == m_all) {
    SelectAll();
  } else if (from == m_add) {
    Add();
  } else if (from == m_cancel) {
    m_entries.clear();
    ReleaseControl();
    End(kCancelled);
  } else if (from == m_keyboard) {
    m_inputPanel.Toggle(m_numberBox);
  } else if (from == m_custom) {
    AddCustomNumber();
  }
}

void ContactsPicker::SelectAll() {
  // The key is up only while the selection changes; it is pressed again so that single taps can
  // still take rows out.
  ReleaseControl();
  // Row -1 addresses all rows at once.
  platform::ListViewSetItemState(m_list, -1, platform::LVIS_SELECTED, platform::LVIS_SELECTED);
  PressControl();
}

void ContactsPicker::Add() {
  ReleaseControl();
  m_entries.clear();
  // The search starts after row -1, that is at row 0, and goes on from the last row found. With
  // 155 rows selected it stops after 150.
  for (int row = platform::ListViewGetNextItem(m_list, -1, platform::LVNI_SELECTED);
       row >= 0 && m_entries.size() < kMaxEntries;
       row = platform::ListViewGetNextItem(m_list, row, platform::LVNI_SELECTED)) {
    m_entries.push_back({Cut(platform::ListViewGetItemText(m_list, row, 1), kNumberField),
                         Cut(platform::ListViewGetItemText(m_list, row, 0), kNameField)});
  }
  End(kAdded);
}

void ContactsPicker::AddCustomNumber() {
  std::u16string number = platform::GetWindowText(m_numberBox, kCustomNumberChars);
  if (!number.empty()) {
    // The box keeps its text, so a second tap on "+" adds the same number again.
    InsertRow(m_list, u"Custom", number);
  }
}

// While the Control key is held, a tap toggles one row's selection, so that
// several rows are picked with single taps.
void ContactsPicker::PressControl() {
  // The silent flag suppresses the key click.
  platform::keybd_event(platform::VK_CONTROL, 0, platform::KEYEVENTF_SILENT, 0);
  m_controlHeld = true;
}

void ContactsPicker::ReleaseControl() {
  if (!m_controlHeld) {
    return;
  }
  platform::keybd_event(platform::VK_CONTROL, 0,
                        platform::KEYEVENTF_KEYUP | platform::KEYEVENTF_SILENT, 0);
  m_controlHeld = false;
}

}  // namespace kiv
