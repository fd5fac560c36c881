/*
 * Edits the open mode's calendar rules as rows of mode, status and category, stored together in
 * one value with entries such as "3:2:Work/". FillRules splits that value into rows, and
 * StoreRules rebuilds it whole from the rows after an addition or deletion. The rows hold display
 * text, not numbers, so both directions translate through m_modes and the status list.
 * FillFixedLists must therefore run before rules are loaded or stored.
 */
#include "KivTools/ui/settings/switch_calendar_view.h"

#include "KivTools/config/language.h"
#include "KivTools/config/slash_list.h"
#include "KivTools/switching/calendar_switch.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/dialog_conventions.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kCalendarRule = u"Calendar Rule";
constexpr size_t kTypedCategoryChars = 99;

// The status list's entries with their codes; the empty first entry stands
// for any status.
struct Status {
  std::u16string_view english;
  int code;
};
constexpr Status kStatuses[] = {
    {u"", -1}, {u"Busy", 2}, {u"Free", 0}, {u"Tentative", 1}, {u"Out of office", 3}};

}  // namespace

void SwitchCalendarView::Create(const ConfigFile& language) {
  m_modeList = Add(platform::kComboBoxClass, u"", kDropDownList, 15, 80, 65, 120);
  m_statusList = Add(platform::kComboBoxClass, u"", kDropDownList, 85, 80, 70, 120);
  m_categoryBox = Add(platform::kComboBoxClass, u"", kComboWithEdit, 160, 80, 65, 120);
  m_list = Add(platform::kListViewClass, u"", kReportList, 15, 105, 190, 90);
  // Column widths need LayoutScale(), unlike the base units given to Add; together they take 188
  // of the list's 190 units.
  platform::ListViewInsertColumn(m_list, 0, Translate(language, u"Mode"), LayoutScale() * 60);
  platform::ListViewInsertColumn(m_list, 1, Translate(language, u"Status"), LayoutScale() * 58);
  platform::ListViewInsertColumn(m_list, 2, Translate(language, u"Category"), LayoutScale() * 70);
  m_plus = Add(platform::kButtonClass, u"+", kPushButton, 207, 140, 22, 20);
  m_minus = Add(platform::kButtonClass, u"-", kPushButton, 207, 170, 22, 20);
  m_keyboard = Add(platform::kButtonClass, u"abc", kPushButton, 206, 105, 24, 20);
}

void SwitchCalendarView::FillFixedLists(const ConfigFile& language) {
  m_modes = host().ListedModes();
  for (const ListedMode& mode : m_modes) {
    platform::ComboBoxAddString(m_modeList, mode.name);
  }
  // A rule added without touching the list then names a mode.
  platform::ComboBoxSetCurSel(m_modeList, 0);
  // The order of kStatuses must be kept, empty entry included, because StatusText and StatusCode
  // use the array index as the list position.
  for (const Status& status : kStatuses) {
    platform::ComboBoxAddString(m_statusList, status.english.empty()
                                                  ? std::u16string()
                                                  : Translate(language, status.english));
  }
  platform::ComboBoxSetCurSel(m_statusList, 0);
}

// Appends without clearing, so a second call would list the categories twice.
void SwitchCalendarView::FillCategories() {
  CalendarConnection connection;
  for (const std::u16string& category : ListCalendarCategories(connection)) {
    platform::ComboBoxAddString(m_categoryBox, category);
  }
}

std::vector<LoadStep> SwitchCalendarView::LoadSteps() {
  return {{kCalendarRule, [this](const ConfigFile& mode) { LoadRules(mode); }}};
}

std::u16string SwitchCalendarView::StatusText(int code) const {
  // Code 4 is an older "out of office".
  if (code == 4) {
    code = 3;
  }
  // Starts at 1 to pass over the empty entry: -1 and unknown codes end as empty text, which
  // StatusCode turns back into -1.
  for (size_t i = 1; i < std::size(kStatuses); ++i) {
    if (kStatuses[i].code == code) {
      return platform::ComboBoxGetLBText(m_statusList, static_cast<int>(i));
    }
  }
  return {};
}

int SwitchCalendarView::StatusCode(std::u16string_view text) const {
  for (size_t i = 0; i < std::size(kStatuses); ++i) {
    if (platform::ComboBoxGetLBText(m_statusList, static_cast<int>(i)) == text) {
      return kStatuses[i].code;
    }
  }
  return -1;
}

// Adds rows without clearing, so the list must be empty beforehand. "3:2:Work" gives mode 3,
// status 2 and category "Work"; a plain "3" gives status -1 and no category. Colons after the
// second stay in the category.
void SwitchCalendarView::FillRules(const ConfigFile& mode) {
  for (const std::u16string& entry : SlashListEntries(mode.GetValue(kCalendarRule))) {
    const size_t first = entry.find(u':');
    const size_t second = first == std::u16string::npos ? first : entry.find(u':', first + 1);
    const int number = ReadsAs(std::u16string_view(entry).substr(0, first));
    const int status =
        first == std::u16string::npos ? -1 : ReadsAs(std::u16string_view(entry).substr(first + 1));
    const std::u16string category =
        second == std::u16string::npos ? std::u16string() : entry.substr(second + 1);
    std::u16string name;
    for (const ListedMode& listed : m_modes) {
      if (listed.number == number) {
        name = listed.name;
      }
    }
    // Inserting at row 0 puts the last stored entry on top. A mode number missing from m_modes
    // shows an empty name.
    int row = platform::ListViewInsertItem(m_list, 0, name);
    platform::ListViewSetItemText(m_list, row, 1, StatusText(status));
    platform::ListViewSetItemText(m_list, row, 2, category);
  }
}

// Clears the rows alone; the stored value stays until StoreRules runs.
void SwitchCalendarView::EmptyRules() {
  platform::ListViewDeleteAllItems(m_list);
}

void SwitchCalendarView::AddRule() {
  host().MarkChanged();
  std::u16string category = SelectedText(m_categoryBox);
  // Without a selected entry the category is whatever was typed into the box.
  if (platform::ComboBoxGetCurSel(m_categoryBox) < 0) {
    category = platform::GetWindowText(m_categoryBox, kTypedCategoryChars + 1);
  }
  int row = platform::ListViewInsertItem(m_list, 0, SelectedText(m_modeList));
  platform::ListViewSetItemText(m_list, row, 1, SelectedText(m_statusList));
  // A "/" ends each stored entry, so one inside the category would split the rule.
  platform::ListViewSetItemText(m_list, row, 2, SlashListSafe(category));
  StoreRules();
}

// A row whose mode is not listed is stored with mode 0, which no rule
// matches; the first listed mode of that name wins.
void SwitchCalendarView::StoreRules() const {
  std::u16string value;
  for (int row = 0; row < platform::ListViewGetItemCount(m_list); ++row) {
    const std::u16string name = platform::ListViewGetItemText(m_list, row, 0);
    int number = 0;
    // Walks backwards without stopping, so the earliest mode of that name is assigned last.
    for (auto listed = m_modes.rbegin(); listed != m_modes.rend(); ++listed) {
      if (listed->name == name) {
        number = listed->number;
      }
    }
    value += ToText(number) + u":" +
             ToText(StatusCode(platform::ListViewGetItemText(m_list, row, 1))) + u":" +
             platform::ListViewGetItemText(m_list, row, 2) + u"/";
  }
  Store(kCalendarRule, value);
}

bool SwitchCalendarView::OnCommand(Hwnd control, uint16_t) {
  if (control == m_plus) {
    // StoreRules replaces the whole value with the rows present, so the stored rules must be in
    // the list before a row is added or removed.
    ShowStoredRules();
    AddRule();
  } else if (control == m_minus) {
    ShowStoredRules();
    DeleteMarkedRow(m_list);
    StoreRules();
  } else if (control == m_keyboard) {
    host().ToggleInputPanel(m_categoryBox);
  } else {
    // Choosing in these boxes stores nothing; AddRule reads them when "+" is pressed.
    return control == m_modeList || control == m_statusList || control == m_categoryBox;
  }
  return true;
}

}  // namespace kiv::settings
