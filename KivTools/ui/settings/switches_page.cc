#include "KivTools/ui/settings/switches_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

// The overview's frame runs from 127 to 208, round the three buttons that lie between 140 and 202;
// a view's frame runs from 60 to 205.
constexpr int kOverviewFrameY = 127, kOverviewFrameHeight = 81;
constexpr int kSubPageFrameY = 60, kSubPageFrameHeight = 145;

}  // namespace

SwitchesPage::SwitchesPage(PageHost& host)
    : SettingsPage(host), m_time(host), m_calendar(host), m_location(host) {
  // The views create their controls through the page's own Add, so that both the page and the view
  // know them.
  auto add = [this](std::u16string_view className, std::u16string_view text, uint32_t style, int x,
                    int y, int width,
                    int height) { return Add(className, text, style, x, y, width, height); };
  m_time.SetAdder(add);
  m_calendar.SetAdder(add);
  m_location.SetAdder(add);
}

std::optional<std::u16string_view> SwitchesPage::EnableKey() const {
  switch (m_view) {
    case View::Time:
      return m_time.EnableKey();
    case View::Calendar:
      return m_calendar.EnableKey();
    case View::Location:
      return m_location.EnableKey();
    case View::Overview:
      break;
  }
  return std::nullopt;
}

SwitchSubPage* SwitchesPage::OpenView() {
  switch (m_view) {
    case View::Time:
      return &m_time;
    case View::Calendar:
      return &m_calendar;
    case View::Location:
      return &m_location;
    case View::Overview:
      break;
  }
  return nullptr;
}

void SwitchesPage::Create(const ConfigFile& language) {
  int y = 75;
  for (Permission& permission : m_permissions) {
    permission.box = Add(platform::kButtonClass, Translate(language, permission.caption), kCheckBox,
                         20, y, 210, 18);
    m_overview.push_back(permission.box);
    y += 18;
  }
  m_timeButton =
      Add(platform::kButtonClass, Translate(language, u"Time"), kPushButton, 50, 140, 140, 20);
  m_calendarButton =
      Add(platform::kButtonClass, Translate(language, u"Calendar "), kPushButton, 50, 161, 140, 20);
  m_locationButton =
      Add(platform::kButtonClass, Translate(language, u"Location"), kPushButton, 50, 182, 140, 20);
  m_overview.insert(m_overview.end(), {m_timeButton, m_calendarButton, m_locationButton});
  m_time.Create(language);
  m_calendar.Create(language);
  m_location.Create(language);
}

void SwitchesPage::FillFixedLists(const ConfigFile& language) {
  m_calendar.FillFixedLists(language);
}

std::vector<LoadStep> SwitchesPage::LoadSteps() {
  std::vector<LoadStep> steps;
  for (const Permission& permission : m_permissions) {
    // The step refers to the element of m_permissions, not to a copy, so it finds the box that
    // Create made; the steps must not outlive the page.
    steps.push_back({permission.key, [&permission](const ConfigFile& mode) {
                       SetChecked(permission.box, ReadsAs(mode.GetValue(permission.key)) == 1);
                     }});
  }
  for (SwitchSubPage* view :
       {static_cast<SwitchSubPage*>(&m_time), static_cast<SwitchSubPage*>(&m_calendar),
        static_cast<SwitchSubPage*>(&m_location)}) {
    for (LoadStep& step : view->LoadSteps()) {
      steps.push_back(std::move(step));
    }
  }
  return steps;
}

bool SwitchesPage::ShowItself(int enabled) {
  m_time.OnPageShown();
  SwitchSubPage* view = OpenView();
  if (view == nullptr) {
    ShowOverview();
    return true;
  }
  // The state is written to the open view's key before the view is shown: 0 stores "0", unchecks
  // the box and empties the list, while the stored rules are left alone.
  host().Mode().SetValue(view->EnableKey(), ToText(enabled));
  ShowSubPage(enabled);
  return true;
}

void SwitchesPage::ShowOverview() const {
  host().ShowButtons(EditorButtons::SaveAndClose);
  host().ShowEnableBox(EnableBox::Hidden);
  host().PlaceFrames(kOverviewFrameY, kOverviewFrameHeight, UpperFrame::Shown);
  for (Hwnd control : m_overview) {
    platform::ShowWindow(control, true);
    Enable(control, true);
  }
}

void SwitchesPage::ShowSubPage(int enabled) {
  SwitchSubPage* view = OpenView();
  host().ShowButtons(EditorButtons::SaveAndBack);
  host().ShowEnableBox(enabled == 1 ? EnableBox::Checked : EnableBox::Unchecked);
  if (enabled == 1) {
    view->ShowStoredRules();
  } else {
    view->HideRules();
  }
  host().PlaceFrames(kSubPageFrameY, kSubPageFrameHeight, UpperFrame::Hidden);
  view->Show(enabled != 0);
}

// The view's Enable key is written back as it was read, so that a key the
// file lacked is there after the next save.
void SwitchesPage::OpenSubPage(View view) {
  m_view = view;
  // The views and the overview use the same area, so the old controls must go before the new ones
  // are shown.
  host().HidePageControls();
  SwitchSubPage* open = OpenView();
  const std::u16string stored = host().Mode().GetValue(open->EnableKey());
  host().Mode().SetValue(open->EnableKey(), stored);
  ShowSubPage(ReadsAs(stored));
}

void SwitchesPage::Back() {
  // Reset before the page is shown again, as ShowItself would otherwise bring the same view back.
  m_view = View::Overview;
  host().ShowButtons(EditorButtons::SaveAndClose);
  host().HidePageControls();
  host().ShowSelectedPage();
}

bool SwitchesPage::OnCommand(Hwnd control, uint16_t code) {
  for (const Permission& permission : m_permissions) {
    if (control == permission.box) {
      // An unsaved change like any other, so that Close does not drop it.
      host().MarkChanged();
      host().Mode().SetValue(permission.key, IsChecked(permission.box) ? u"1" : u"0");
      return true;
    }
  }
  if (control == m_timeButton) {
    OpenSubPage(View::Time);
  } else if (control == m_calendarButton) {
    OpenSubPage(View::Calendar);
  } else if (control == m_locationButton) {
    OpenSubPage(View::Location);
  } else if (SwitchSubPage* view = OpenView()) {
    return view->OnCommand(control, code);
  } else {
    return false;
  }
  return true;
}

}  // namespace kiv::settings
