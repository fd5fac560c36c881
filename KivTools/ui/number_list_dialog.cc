/*
 * Edits the name and number pairs of one mode's call filter list in a full-screen list view.
 * OnInit builds the controls and LoadList fills the rows from the mode's list file; from then on
 * the rows are the only working copy. Adding from the contacts and removing change just those
 * rows, and Validate writes them all back, so leaving any other way keeps the file as it was.
 * Names, numbers and converted numbers are stored as separate slash lists that belong together by
 * position.
 */
#include "KivTools/ui/number_list_dialog.h"

#include <vector>

#include "KivTools/config/data_files.h"
#include "KivTools/config/language.h"
#include "KivTools/config/slash_list.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/contacts_picker.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/message_dialog.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

// Limits for one entry, not counting its closing "/". A longer text loses its end: a 50-character
// number is stored with its first 48.
constexpr size_t kStoredNumberChars = 48;
constexpr size_t kStoredTextChars = 149;

// Entry i of each list describes the same row, so the three must be written together and in the
// same order.
constexpr std::u16string_view kContactsList = u"ContactsList";
constexpr std::u16string_view kNumbersList = u"NumbersList";
constexpr std::u16string_view kConvertedNumbersList = u"ConvertedNumbersList";

// "/" ends an entry and ">" ends the whole value in the list file: a name or
// number holding them would shift every later pairing, so they become blanks.
std::u16string Storable(std::u16string text, size_t maxChars) {
  if (text.size() > maxChars) {
    text.resize(maxChars);
  }
  return SlashListSafe(std::move(text));
}

}  // namespace

// Digits and any other characters stay in order: "+1 (23) 4-5" becomes "12345". A leading "+" is
// dropped, not turned into zeros, so "+33 1" and "0033 1" stay different.
std::u16string ConvertNumber(std::u16string_view number) {
  std::u16string converted;
  for (char16_t c : number) {
    if (c != u' ' && c != u'(' && c != u')' && c != u'-' && c != u'+') {
      converted += c;
    }
  }
  return converted;
}

// The kind only chooses the title; both kinds load and save the same file for the mode.
NumberListDialog::NumberListDialog(int mode, FilterKind kind)
    : WindowOfKind({kToolsDialog, FullScreenSteps::All, kHideTaskBarInputButtonAndStart}),
      m_mode(mode),
      m_kind(kind) {}

int64_t NumberListDialog::Run() {
  return RunModal();
}

void NumberListDialog::OnInit() {
  ConfigFile language = OpenLanguage();
  m_list = AddControl(platform::kListViewClass, u"", kReportList, 10, 30, 220, 160);
  m_add = AddControl(platform::kButtonClass, u"+", kPushButton, 10, 5, 22, 20);
  m_remove = AddControl(platform::kButtonClass, u"-", kPushButton, 40, 5, 22, 20);
  m_validate = AddControl(platform::kButtonClass, Translate(language, u"Validate"), kPushButton, 90,
                          200, 60, 20);
  m_cancel = AddControl(platform::kButtonClass, Translate(language, u"Cancel"), kPushButton, 155,
                        200, 60, 20);
  const std::u16string_view title =
      m_kind == FilterKind::Accepted ? u"Accepted Numbers List" : u"Blocked Numbers List";
  AddControl(platform::kStaticClass, Translate(language, title), kStaticText, 80, 7, 120, 15);
  // The columns take 110 + 108 of the list's 220 units. They must exist before LoadList writes
  // numbers into column 1.
  platform::ListViewInsertColumn(m_list, 0, Translate(language, u"Name"), layout().Width(110));
  platform::ListViewInsertColumn(m_list, 1, Translate(language, u"Number"), layout().Width(108));
  language.Close();
  LoadList();
}

void NumberListDialog::LoadList() {
  ConfigFile file;
  file.Open(CallFilterListPath(m_mode));
  const std::u16string numbers = file.GetValue(kNumbersList);
  const std::u16string names = file.GetValue(kContactsList);
  file.Close();
  platform::ListViewDeleteAllItems(m_list);
  if (numbers.empty()) {
    return;
  }
  const std::vector<std::u16string> numberPieces = SlashListEntries(numbers);
  const std::vector<std::u16string> namePieces = SlashListEntries(names);
  // Names lead the pairing: a name without a matching number gets a blank number cell, and numbers
  // beyond the last name are not shown.
  for (size_t i = 0; i < namePieces.size(); ++i) {
    int row = platform::ListViewInsertItem(m_list, 0, namePieces[i]);
    if (i < numberPieces.size() && !numberPieces[i].empty()) {
      platform::ListViewSetItemText(m_list, row, 1, numberPieces[i]);
    }
  }
}

LResult NumberListDialog::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_COMMAND) {
    OnCommand(static_cast<Hwnd>(lParam));
  } else if (message == platform::WM_CLOSE) {
    End(0);
  } else if (message == platform::WM_NOTIFY) {
    // Names are edited in place: the list keeps what was typed.
    const platform::NmHdr& header = platform::NotifyHeader(lParam);
    return header.hwndFrom == m_list && header.code == platform::LVN_ENDLABELEDIT ? 1 : 0;
  }
  return 0;
}

void NumberListDialog::OnCommand(Hwnd from) {
  // Handles that are not yet created are also None, so without this check such a command would
  // match the first button compared.
  if (from == Hwnd::None) {
    return;
  }
  if (from == m_add) {
    AddFromContacts();
  } else if (from == m_remove) {
    int mark = platform::ListViewGetSelectionMark(m_list);
    // The mark is negative when no row was ever selected, and then nothing is removed.
    if (mark >= 0) {
      platform::ListViewDeleteItem(m_list, mark);
    }
  } else if (from == m_validate) {
    Validate();
  } else if (from == m_cancel) {
    End(1);
  }
}

void NumberListDialog::EnableControls(platform::Enabled enabled) {
  for (Hwnd control : {m_validate, m_cancel, m_list, m_add, m_remove}) {
    platform::EnableWindow(control, enabled);
  }
}

// An entry counts as listed by its number: the call filter compares numbers,
// and one number under two names would only be a duplicate.
bool NumberListDialog::IsListed(std::u16string_view number) const {
  // Both sides are converted, so "12-34" is found when "(12) 34" is listed.
  const std::u16string converted = ConvertNumber(number);
  for (int row = 0; row < platform::ListViewGetItemCount(m_list); ++row) {
    if (ConvertNumber(platform::ListViewGetItemText(m_list, row, 1)) == converted) {
      return true;
    }
  }
  return false;
}

void NumberListDialog::AddFromContacts() {
  EnableControls(platform::Enabled::No);
  ContactsPicker picker;
  picker.Run();
  const std::vector<PickedNumber>& picked = picker.entries();
  for (size_t i = 0; i < picked.size(); ++i) {
    // Rows added earlier in this loop are compared too, so a number picked twice goes in once.
    if (picked[i].number.empty() || IsListed(picked[i].number)) {
      continue;
    }
    int row = platform::ListViewInsertItem(m_list, static_cast<int>(i), picked[i].name);
    // The returned row is used, not i: after skipped picks, i can lie past the end of the list and
    // the item lands lower.
    platform::ListViewSetItemText(m_list, row, 1, picked[i].number);
  }
  EnableControls(platform::Enabled::Yes);
}

void NumberListDialog::Validate() {
  ConfigFile file;
  if (!file.Open(CallFilterListPath(m_mode))) {
    FillDefaultContent(file);
    file.Save();
    file.Open(CallFilterListPath(m_mode));
  }
  std::u16string numbers;
  std::u16string names;
  std::u16string converted;
  for (int row = 0; row < platform::ListViewGetItemCount(m_list); ++row) {
    const std::u16string name = platform::ListViewGetItemText(m_list, row, 0);
    const std::u16string number = platform::ListViewGetItemText(m_list, row, 1);
    // Every row adds a "/" to each list even when a cell is empty, which keeps the positions
    // aligned. Rows Ann 12-3 and Bob 45 give "12-3/45/", "Ann/Bob/" and "123/45/".
    numbers += Storable(number, kStoredNumberChars) + u"/";
    names += Storable(name, kStoredTextChars) + u"/";
    converted += ConvertNumber(Storable(number, kStoredTextChars)) + u"/";
  }
  file.SetValue(kNumbersList, numbers);
  file.SetValue(kContactsList, names);
  file.SetValue(kConvertedNumbersList, converted);
  if (!file.Save()) {
    MessageDialog notice;
    notice.Show(u"The number list could not be saved", u"OK", u"");
    // Returning without End keeps the window and its rows, so the user can try again.
    return;
  }
  End(1);
}

}  // namespace kiv
