/*
 * Runs the modal editor window that hosts eleven settings pages over one open mode file. On start
 * it lists the modes, creates the controls, fills the lists, and then loads the mode through load
 * steps gathered from the pages and sorted into a fixed order. Commands go first to the editor's
 * own controls and then to the pages, which write into the shared mode and raise the changed flag
 * through the host interface. That flag decides whether closing or switching modes asks to save.
 * The pages' controls must exist before they are hidden, filled or loaded.
 */
#include "KivTools/ui/settings/settings_editor.h"

#include <algorithm>

#include "KivTools/config/global_config.h"
#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/message_dialog.h"
#include "KivTools/ui/mode_icons.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;
using settings::LoadStep;
using settings::SettingsPage;

// Positions and sizes are in layout units; PlaceFrames and ShowPage convert them to pixels before
// moving a window.
constexpr int kFrameX = 5, kFrameY = 60, kFrameWidth = 230;
constexpr int kSwitchesFrameY = 58, kSwitchesFrameHeight = 75;
constexpr int kMillisecondsPerSecond = 1000;

// The order in which the mode's keys are read into the pages.
constexpr std::u16string_view kLoadOrder[] = {
    u"System Volume",   u"Phone Volume",     u"Speaker Volume",
    u"Ring Tone",       u"Ring Mode",        u"Radio State",
    u"BT State",        u"Headset State",    u"Wifi State",
    u"GPRS State",      u"AutoPickUp",       u"Sim Code",
    u"Sound",           u"ProgramToRun",     u"ModeSound",
    u"ScreenState",     u"PhoneNumber",      u"PasswordState",
    u"Brightness",      u"BatteryTimeout",   u"BacklightOnTap",
    u"ACBrightness",    u"BatteryTimeoutAC", u"BacklightOnTapAC",
    u"PowerBatt",       u"PowerAC",          u"SwitchCellID",
    u"SwitchTime",      u"SwitchCalendar",   u"Switch Time",
    u"Calendar Rule",   u"CellLacID",        u"AcceptUnknownCall",
    u"BlockAcceptCall", u"SpeakerPhone",     settings::kNotificationBlocksStep,
};

// A key outside the table loads just before the notification blocks.
size_t LoadRank(std::u16string_view key) {
  // Table entries get even ranks, which leaves an odd one free for unknown keys. With 36 entries
  // the last ranks 70, the one before it 68, and an unknown key 69. The notification blocks step
  // must therefore stay last in the table.
  const auto* found = std::find(std::begin(kLoadOrder), std::end(kLoadOrder), key);
  if (found == std::end(kLoadOrder)) {
    return 2 * (std::size(kLoadOrder) - 1) - 1;
  }
  return 2 * static_cast<size_t>(found - std::begin(kLoadOrder));
}

constexpr std::u16string_view kSaveQuestion = u"You changed a setting. Would you like to save ?";
constexpr std::u16string_view kSaveFailed = u"The settings could not be saved";

}  // namespace

void RunSettingsEditor() {
  // The editor keeps only a reference to the log, so the log is declared first and destroyed last.
  EventLog log;
  SettingsEditor editor(log);
  editor.Open();
}

SettingsEditor::SettingsEditor(const EventLog& log)
    : WindowOfKind({kToolsDialog, FullScreenSteps::All, kHideTaskBarAndInputButton}),
      m_log(log),
      m_pages{&m_volumes,           &m_phone,     &m_notifications,
              &m_communication,     &m_sounds,    &m_batteryBacklight,
              &m_externalBacklight, &m_power,     &m_misc,
              &m_switches,          &m_callFilter} {
  m_batteryBacklight.Link(m_externalBacklight);
  m_externalBacklight.Link(m_batteryBacklight);
}

void SettingsEditor::Open() {
  m_startTick = platform::GetTickCount();
  m_log.Append(u"\n" + LogTimeStamp(platform::GetLocalTime()) + u"  ****Open Settings****");
  const int mode = ReadsAs(ReadGlobalValue(keys::kDefaultMode));
  // A number outside the valid range falls back to the first mode. ListModes may still replace it
  // once it knows which modes have a name.
  m_modeNumber = mode < kFirstMode || mode > kLastMode ? kFirstMode : mode;
  RunModal();
}

void SettingsEditor::LogStep(std::u16string_view pattern) const {
  // Unsigned subtraction stays right when the tick counter wraps round to zero. The division drops
  // the remainder, so 2900 milliseconds are logged as 2 seconds.
  const uint32_t elapsed = platform::GetTickCount() - m_startTick;
  m_log.Append(Format(pattern, {static_cast<int>(elapsed / kMillisecondsPerSecond)}));
}

Hwnd SettingsEditor::AddControl(std::u16string_view className, std::u16string_view text,
                                uint32_t style, int x, int y, int width, int height) {
  return DialogWindow::AddControl(className, text, style, x, y, width, height);
}

void SettingsEditor::ToggleInputPanel(Hwnd focus) {
  m_inputPanel.Toggle(focus);
}

void SettingsEditor::OnInit() {
  // Must come before OpenMode, since it can change m_modeNumber and builds the table that OpenMode
  // searches for the list position.
  ListModes();
  LogStep(u"\n\t- Modes Available Checked %ds");

  ConfigFile language = OpenLanguage();
  CreateControls(language);
  LogStep(u"\n\t- Components Created %ds");

  HidePageControls();
  FillLists(language);
  LogStep(u"\n\t- Default Values Filled %ds");
  m_switches.FillCategories();
  LogStep(u"\n\t- Outlook Categories Listed %ds");
  // The notification list is filled when the mode loads.
  LogStep(u"\n\t- Notifications List Created %ds");
  m_notifications.FillSounds();
  LogStep(u"\n\t- Notiftone List Created %ds");
  m_phone.FillRingTones();
  language.Close();
  LogStep(u"\n\t- Ringtone List Created %ds");

  OpenMode(m_modeNumber);
  LogStep(u"\n\t- Default Mode Loaded %ds");
  // FillLists has selected position 0, so the first page shown is the volumes page and its own
  // Enable value is passed. The mode must be open by now.
  ShowPage(ReadsAs(m_mode.GetValue(*m_volumes.EnableKey())));
  LogStep(u"\n\t- Settings Load done %ds");
}

// Fills the mode list and m_modeNumbers side by side, skipping modes without a name. If only modes
// 1, 3 and 4 have names, position 1 stands for mode 3, so a list position must go through
// m_modeNumbers and never be used as a mode number.
void SettingsEditor::ListModes() {
  m_modeList =
      DialogWindow::AddControl(platform::kComboBoxClass, u"", kDropDownList, 70, 10, 150, 150);
  m_modeNumbers.clear();
  for (int n = kFirstMode; n <= kLastMode; ++n) {
    ConfigFile file;
    file.Open(ModeFilePath(n));
    std::u16string name = file.GetValue(u"Mode Name");
    file.Close();
    if (!name.empty()) {
      platform::ComboBoxAddString(m_modeList, name);
      m_modeNumbers.push_back(n);
    }
  }
  platform::ComboBoxSetCurSel(m_modeList, 0);
  // A current mode whose file is gone gives way to the first that exists.
  if (!m_modeNumbers.empty() &&
      std::find(m_modeNumbers.begin(), m_modeNumbers.end(), m_modeNumber) == m_modeNumbers.end()) {
    m_modeNumber = m_modeNumbers.front();
  }
}

void SettingsEditor::CreateControls(const ConfigFile& language) {
  using platform::kButtonClass;
  m_enable = DialogWindow::AddControl(kButtonClass, u"", kCheckBox, 3, 61, 15, 15);
  m_save = DialogWindow::AddControl(kButtonClass, Translate(language, u"Save"), kPushButton, 15,
                                    210, 100, 20);
  m_close = DialogWindow::AddControl(kButtonClass, Translate(language, u"Close"), kPushButton, 125,
                                     210, 100, 20);
  m_pageList =
      DialogWindow::AddControl(platform::kComboBoxClass, u"", kDropDownList, 70, 35, 150, 200);
  for (SettingsPage* page : m_pages) {
    page->Create(language);
  }
  // Back takes the same place as Close, so at most one of the two may be visible; ShowButtons and
  // ShowPage see to that.
  m_back = DialogWindow::AddControl(kButtonClass, Translate(language, u"Back"), kPushButton, 125,
                                    210, 100, 20);
  m_switchesFrame =
      DialogWindow::AddControl(kButtonClass, u"", kGroupBox, kFrameX, kFrameY, kFrameWidth, 145);
  m_pageFrame = DialogWindow::AddControl(kButtonClass, u"", kGroupBox, kFrameX, kFrameY,
                                         kFrameWidth, m_volumes.FrameHeight());
  platform::ShowWindow(m_switchesFrame, false);

  // Steps are appended without clearing the vector, so a second run would load each key twice. The
  // stable sort keeps page order among steps of equal rank, such as keys missing from the table.
  for (SettingsPage* page : m_pages) {
    for (LoadStep& step : page->LoadSteps()) {
      m_loadSteps.push_back(std::move(step));
    }
  }
  std::stable_sort(
      m_loadSteps.begin(), m_loadSteps.end(),
      [](const LoadStep& a, const LoadStep& b) { return LoadRank(a.key) < LoadRank(b.key); });
}

void SettingsEditor::FillLists(const ConfigFile& language) {
  for (SettingsPage* page : m_pages) {
    platform::ComboBoxAddString(m_pageList, Translate(language, page->Name()));
  }
  platform::ComboBoxSetCurSel(m_pageList, 0);
  for (SettingsPage* page : m_pages) {
    page->FillFixedLists(language);
  }
}

void SettingsEditor::OpenMode(int mode) {
  m_modeNumber = mode;
  // Starts from a fresh object so that nothing of the previous mode's text carries over.
  m_mode = ConfigFile();
  m_mode.Open(ModeFilePath(mode));
  auto position = std::find(m_modeNumbers.begin(), m_modeNumbers.end(), mode);
  // A mode that is not in the list clears the selection with -1.
  platform::ComboBoxSetCurSel(m_modeList, position == m_modeNumbers.end()
                                              ? -1
                                              : static_cast<int>(position - m_modeNumbers.begin()));
  FillControlsFromMode();
}

void SettingsEditor::FillControlsFromMode() {
  for (const LoadStep& step : m_loadSteps) {
    step.load(m_mode);
  }
}

std::vector<settings::ListedMode> SettingsEditor::ListedModes() const {
  std::vector<settings::ListedMode> modes;
  for (size_t i = 0; i < m_modeNumbers.size(); ++i) {
    // The names come back from the list control itself, which works because its positions match
    // those of m_modeNumbers.
    modes.push_back(
        {m_modeNumbers[i], platform::ComboBoxGetLBText(m_modeList, static_cast<int>(i))});
  }
  return modes;
}

void SettingsEditor::ShowButtons(settings::EditorButtons buttons) {
  const bool back = buttons == settings::EditorButtons::SaveAndBack;
  platform::ShowWindow(m_save, true);
  platform::ShowWindow(m_close, !back);
  platform::ShowWindow(m_back, back);
}

void SettingsEditor::ShowEnableBox(settings::EnableBox box) {
  platform::ShowWindow(m_enable, box != settings::EnableBox::Hidden);
  settings::Enable(m_enable, true);
  // Sets only the look of the switch; neither the mode nor the changed flag is touched.
  SetChecked(m_enable, box == settings::EnableBox::Checked);
}

void SettingsEditor::PlaceFrames(int frameY, int frameHeight, settings::UpperFrame upper) {
  platform::Rect frame = layout().Pixels(kFrameX, frameY, kFrameWidth, frameHeight);
  // Pixels returns edges while MoveWindow takes a width and a height, hence the subtractions.
  platform::MoveWindow(m_pageFrame, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, platform::Repaint::Yes);
  if (upper == settings::UpperFrame::Shown) {
    platform::Rect switches =
        layout().Pixels(kFrameX, kSwitchesFrameY, kFrameWidth, kSwitchesFrameHeight);
    platform::MoveWindow(m_switchesFrame, switches.left, switches.top,
                         switches.right - switches.left, switches.bottom - switches.top,
                         platform::Repaint::Yes);
  }
  platform::ShowWindow(m_switchesFrame, upper == settings::UpperFrame::Shown);
}

// Save, Close, the Enable switch and the page frame are left as they are, so whoever shows a page
// next must set those it needs.
void SettingsEditor::HidePageControls() {
  for (SettingsPage* page : m_pages) {
    page->Hide();
  }
  platform::ShowWindow(m_switchesFrame, false);
  platform::ShowWindow(m_back, false);
}

SettingsPage& SettingsEditor::ShownPage() {
  int position = platform::ComboBoxGetCurSel(m_pageList);
  // No selection (-1) gives the first page, and the remainder keeps the index inside the array.
  return *m_pages[position < 0 ? 0 : static_cast<size_t>(position) % kPageCount];
}

int SettingsEditor::ShownPageEnabled() {
  std::optional<std::u16string_view> key = ShownPage().EnableKey();
  return key ? ReadsAs(m_mode.GetValue(*key)) : 1;
}

// Hides every page's controls, then shows the selected page. A page that returns true from
// ShowItself has arranged the window on its own, and the common layout below is skipped.
void SettingsEditor::ShowPage(int enabled) {
  HidePageControls();
  if (ShownPage().ShowItself(enabled)) {
    return;
  }
  platform::ShowWindow(m_close, true);
  platform::ShowWindow(m_enable, true);
  platform::ShowWindow(m_switchesFrame, false);
  settings::Enable(m_enable, true);

  SettingsPage& page = ShownPage();
  platform::Rect frame = layout().Pixels(kFrameX, kFrameY, kFrameWidth, page.FrameHeight());
  platform::MoveWindow(m_pageFrame, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, platform::Repaint::Yes);
  std::optional<std::u16string_view> key = page.EnableKey();
  if (!key) {
    platform::ShowWindow(m_enable, false);
    return;
  }
  // Only 1 counts as enabled. A value such as 2 shows the page as off but is written back as 2.
  // This write does not raise the changed flag; OnCommand does that when the user taps the switch.
  SetChecked(m_enable, enabled == 1);
  m_mode.SetValue(*key, ToText(enabled));
  page.Show(enabled == 1);
}

LResult SettingsEditor::OnMessage(uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_PAINT:
      Paint();
      return 0;
    case platform::WM_CLOSE:
      End(0);
      return 0;
    case platform::WM_COMMAND:
      // For a control's notification lParam holds its handle and the high word of wParam the
      // notification code. Menu and accelerator commands carry no handle and are ignored.
      if (Hwnd from = static_cast<Hwnd>(lParam); from != Hwnd::None) {
        OnCommand(from, platform::HiWord(wParam));
      }
      return 0;
    default:
      return 0;
  }
}

void SettingsEditor::OnCommand(Hwnd control, uint16_t code) {
  if (control == m_close) {
    CloseFlow();
  } else if (control == m_save) {
    SaveFlow();
  } else if (control == m_modeList) {
    if (code == platform::CBN_SELCHANGE) {
      ModeChangeFlow();
    }
  } else if (control == m_pageList) {
    if (code == platform::CBN_SELCHANGE) {
      ShowPage(ShownPageEnabled());
    }
  } else if (control == m_back) {
    ShownPage().Back();
  } else if (control == m_enable) {
    // ShowPage only writes the new value, so the change has to be marked here or closing would not
    // ask to save it.
    m_changed = true;
    ShowPage(IsChecked(m_enable) ? 1 : 0);
  } else {
    // The first page that returns true has handled the command, and the later ones are not asked.
    for (SettingsPage* page : m_pages) {
      if (page->OnCommand(control, code)) {
        return;
      }
    }
  }
}

void SettingsEditor::SaveFlow() {
  settings::Enable(m_save, false);
  settings::Enable(m_close, false);
  SaveMode();
  settings::Enable(m_save, true);
  settings::Enable(m_close, true);
  platform::SetFocus(m_close);
}

bool SettingsEditor::SaveMode() {
  if (m_mode.Save()) {
    m_changed = false;
    return true;
  }
  MessageDialog notice;
  notice.Show(kSaveFailed, u"OK", u"");
  return false;
}

bool SettingsEditor::AskToSave() const {
  MessageDialog question;
  question.Show(kSaveQuestion, u"Save", u"Close");
  // Any result other than 1 counts as a refusal to save.
  return question.result() == 1;
}

void SettingsEditor::CloseFlow() {
  for (Hwnd control : {m_save, m_close, m_modeList, m_pageList}) {
    settings::Enable(control, false);
  }
  // A failed save keeps the window open with the edits.
  if (m_changed && AskToSave() && !SaveMode()) {
    for (Hwnd control : {m_save, m_close, m_modeList, m_pageList}) {
      settings::Enable(control, true);
    }
    return;
  }
  m_mode.Close();
  End(0);
}

void SettingsEditor::ModeChangeFlow() {
  // A failed save keeps the mode with its edits.
  if (m_changed && AskToSave() && !SaveMode()) {
    // The list already shows the newly picked mode, while m_modeNumber still names the open one,
    // so the selection is put back to match.
    auto position = std::find(m_modeNumbers.begin(), m_modeNumbers.end(), m_modeNumber);
    platform::ComboBoxSetCurSel(m_modeList, static_cast<int>(position - m_modeNumbers.begin()));
    return;
  }
  // Changes that were not saved go with the old file.
  m_changed = false;
  m_mode.Close();
  const int position = platform::ComboBoxGetCurSel(m_modeList);
  if (position >= 0 && position < static_cast<int>(m_modeNumbers.size())) {
    OpenMode(m_modeNumbers[static_cast<size_t>(position)]);
  } else {
    OpenMode(m_modeNumber);
  }
  // The page selection survives the switch, but the Enable value must be read again from the newly
  // opened mode.
  ShowPage(ShownPageEnabled());
  // The painted icon depends on the mode number, so the window is erased and redrawn at once.
  platform::InvalidateRect(window(), platform::Erase::Yes);
  platform::UpdateWindow(window());
}

void SettingsEditor::Paint() {
  DrawModeIcon(window(), ProgramModule(), m_modeNumber, 0, 0);
}

}  // namespace kiv
