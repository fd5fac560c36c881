#include "KivTools/ui/settings/switch_time_view.h"

#include <algorithm>

#include "KivTools/config/language.h"
#include "KivTools/switching/time_switch.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/dialog_conventions.h"
#include "KivTools/ui/message_dialog.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kSwitchTime = u"Switch Time";
constexpr std::u16string_view kDayNames[] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                             u"Friday", u"Saturday", u"Sunday"};

std::u16string TwoDigits(std::u16string_view text) {
  return text.size() < 2 ? u"0" + std::u16string(text) : std::u16string(text);
}

}  // namespace

void SwitchTimeView::Create(const ConfigFile& language) {
  for (size_t day = 0; day < m_labels.size(); ++day) {
    std::u16string label = Translate(language, kDayNames[day]);
    // Without a translation the day shows its English initial.
    m_labels[day] = label == kDayNames[day] ? std::u16string(1, kDayNames[day][0]) : label;
  }
  for (size_t day = 0; day < m_dayButtons.size(); ++day) {
    m_dayButtons[day] = Add(platform::kButtonClass, m_labels[day], kPushLikeCheckBox,
                            15 + 20 * static_cast<int>(day), 80, 17, 20);
  }
  // The picker's window class must be registered before a control of that class is created.
  platform::InitCommonControlsEx(platform::ICC_DATE_CLASSES);
  m_picker = Add(platform::kDateTimePickClass, u"", kTimePicker, 165, 80, 50, 20);
  platform::DateTimeSetFormat(m_picker, u"HH:mm");
  platform::DateTimeSetSystemTime(m_picker, platform::GetLocalTime());
  m_list = Add(platform::kListViewClass, u"", kReportList, 15, 105, 170, 90);
  platform::ListViewInsertColumn(m_list, 0, Translate(language, u"Days"), LayoutScale() * 110);
  platform::ListViewInsertColumn(m_list, 1, Translate(language, u"Time"), LayoutScale() * 58);
  m_plus = Add(platform::kButtonClass, u"+", kPushButton, 193, 130, 30, 20);
  m_minus = Add(platform::kButtonClass, u"-", kPushButton, 193, 160, 30, 20);
}

std::vector<LoadStep> SwitchTimeView::LoadSteps() {
  return {{kSwitchTime, [this](const ConfigFile& mode) { LoadRules(mode); }}};
}

void SwitchTimeView::FillRules(const ConfigFile& mode) {
  const std::u16string value = mode.GetValue(kSwitchTime);
  if (value.empty()) {
    return;
  }
  for (const SwitchTimeEntry& entry : ParseSwitchTimes(u"<Switch Time : " + value + u">")) {
    std::u16string days;
    size_t next = 0;
    for (char16_t day = u'1'; day <= u'7'; ++day) {
      if (next < entry.days.size() && entry.days[next] == day) {
        days += day;
        ++next;
      }
    }
    InsertRow(days, TwoDigits(entry.hour) + u":" + TwoDigits(entry.minute));
  }
}

void SwitchTimeView::EmptyRules() {
  platform::ListViewDeleteAllItems(m_list);
  m_rowDays.clear();
}

void SwitchTimeView::OnPageShown() {
  for (Hwnd button : m_dayButtons) {
    SetChecked(button, false);
  }
}

std::u16string SwitchTimeView::DaysText(std::u16string_view days) const {
  std::u16string text;
  for (size_t day = 0; day < m_labels.size(); ++day) {
    const char16_t digit = static_cast<char16_t>(u'1' + day);
    // With the English initials "17" gives "M-----S"; a longer translated label simply widens the
    // text.
    text += days.find(digit) != std::u16string_view::npos ? m_labels[day] : u"-";
  }
  return text;
}

void SwitchTimeView::InsertRow(std::u16string days, std::u16string_view time) {
  int row = platform::ListViewInsertItem(m_list, 0, DaysText(days));
  platform::ListViewSetItemText(m_list, row, 1, time);
  // The row went in at the top, so its days go in at the front to keep the indexes equal.
  m_rowDays.insert(m_rowDays.begin(), std::move(days));
}

void SwitchTimeView::AddRule() {
  // Only the first seven are read back: an eighth would silently stop
  // another one.
  if (static_cast<size_t>(platform::ListViewGetItemCount(m_list)) >= kMaxSwitchTimeEntries) {
    MessageDialog notice;
    notice.Show(u"A mode holds at most 7 switch times", u"OK", u"");
    return;
  }
  host().MarkChanged();
  std::u16string days;
  for (size_t day = 0; day < m_dayButtons.size(); ++day) {
    if (IsChecked(m_dayButtons[day])) {
      days += static_cast<char16_t>(u'1' + day);
    }
  }
  platform::SystemTime time =
      platform::DateTimeGetSystemTime(m_picker).value_or(platform::SystemTime{});
  // Hour and minute go in unpadded, so 7:05 shows and is stored as "7:5"; Load pads it to "07:05"
  // the next time.
  InsertRow(days, ToText(time.hour) + u":" + ToText(time.minute));
  StoreRules();
}

void SwitchTimeView::StoreRules() const {
  std::u16string value;
  for (int row = 0; row < platform::ListViewGetItemCount(m_list); ++row) {
    // Days "17" and time "7:5" become "17:7:5/".
    value += m_rowDays[static_cast<size_t>(row)] + u":" +
             platform::ListViewGetItemText(m_list, row, 1) + u"/";
  }
  Store(kSwitchTime, value);
}

bool SwitchTimeView::OnCommand(Hwnd control, uint16_t) {
  if (control == m_plus) {
    ShowStoredRules();
    AddRule();
  } else if (control == m_minus) {
    ShowStoredRules();
    int mark = platform::ListViewGetSelectionMark(m_list);
    if (DeleteMarkedRow(m_list)) {
      m_rowDays.erase(m_rowDays.begin() + mark);
    }
    StoreRules();
  } else {
    return std::find(m_dayButtons.begin(), m_dayButtons.end(), control) != m_dayButtons.end();
  }
  return true;
}

}  // namespace kiv::settings
