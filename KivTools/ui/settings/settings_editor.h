// The settings editor: one mode at a time, page by page. Every edit goes at
// once into the open mode file's text and marks it unsaved; the file
// changes on "Save" or when the save question is answered with "Save".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KivTools/config/event_log.h"
#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/input_panel.h"
#include "KivTools/ui/settings/backlight_page.h"
#include "KivTools/ui/settings/call_filter_page.h"
#include "KivTools/ui/settings/communication_page.h"
#include "KivTools/ui/settings/misc_page.h"
#include "KivTools/ui/settings/notifications_page.h"
#include "KivTools/ui/settings/phone_page.h"
#include "KivTools/ui/settings/power_page.h"
#include "KivTools/ui/settings/settings_page.h"
#include "KivTools/ui/settings/sounds_page.h"
#include "KivTools/ui/settings/switches_page.h"
#include "KivTools/ui/settings/volumes_page.h"

namespace kiv {

// Opens the editor on the current mode and returns when it has closed.
void RunSettingsEditor();

class SettingsEditor : public WindowOfKind<SettingsEditor>, public settings::PageHost {
 public:
  static constexpr size_t kPageCount = 11;

  explicit SettingsEditor(const EventLog& log);

  // Runs the window modally; the results are in the mode files.
  void Open();

  // PageHost.
  ConfigFile& Mode() override { return m_mode; }
  void MarkChanged() override { m_changed = true; }
  platform::Hwnd AddControl(std::u16string_view className, std::u16string_view text, uint32_t style,
                            int x, int y, int width, int height) override;
  void ToggleInputPanel(platform::Hwnd focus) override;
  int ModeNumber() const override { return m_modeNumber; }
  std::vector<settings::ListedMode> ListedModes() const override;
  void HidePageControls() override;
  void ShowButtons(settings::EditorButtons buttons) override;
  void ShowEnableBox(settings::EnableBox box) override;
  void PlaceFrames(int frameY, int frameHeight, settings::UpperFrame upper) override;
  void ShowSelectedPage() override { ShowPage(ShownPageEnabled()); }

  bool changed() const { return m_changed; }
  // The mode the open file belongs to.
  int modeNumber() const { return m_modeNumber; }

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;

  void LogStep(std::u16string_view pattern) const;
  void ListModes();
  void CreateControls(const ConfigFile& language);
  void FillLists(const ConfigFile& language);
  void OpenMode(int mode);
  void FillControlsFromMode();
  void ShowPage(int enabled);
  // The numeric Enable value of the page shown; 1 for a page without one.
  int ShownPageEnabled();
  settings::SettingsPage& ShownPage();
  void OnCommand(platform::Hwnd control, uint16_t code);
  void SaveFlow();
  void CloseFlow();
  void ModeChangeFlow();
  bool AskToSave() const;
  // Saves the mode file and clears the flag; when the file cannot be
  // written, says so and keeps the flag and the edits.
  bool SaveMode();
  void Paint();

  const EventLog& m_log;
  uint32_t m_startTick = 0;
  ConfigFile m_mode;
  int m_modeNumber = 1;
  bool m_changed = false;
  InputPanelToggle m_inputPanel;
  // The real mode number of each position of the mode list.
  std::vector<int> m_modeNumbers;

  platform::Hwnd m_modeList = platform::Hwnd::None;
  platform::Hwnd m_pageList = platform::Hwnd::None;
  platform::Hwnd m_pageFrame = platform::Hwnd::None;
  platform::Hwnd m_switchesFrame = platform::Hwnd::None;
  platform::Hwnd m_enable = platform::Hwnd::None;
  platform::Hwnd m_save = platform::Hwnd::None;
  platform::Hwnd m_close = platform::Hwnd::None;
  platform::Hwnd m_back = platform::Hwnd::None;

  settings::VolumesPage m_volumes{*this};
  settings::PhonePage m_phone{*this};
  settings::NotificationsPage m_notifications{*this};
  settings::CommunicationPage m_communication{*this};
  settings::SoundsPage m_sounds{*this};
  settings::BacklightPage m_batteryBacklight{*this, settings::PowerSource::Battery};
  settings::BacklightPage m_externalBacklight{*this, settings::PowerSource::External};
  settings::PowerPage m_power{*this};
  settings::MiscPage m_misc{*this};
  settings::SwitchesPage m_switches{*this};
  settings::CallFilterPage m_callFilter{*this};
  // In the order of the page list.
  std::array<settings::SettingsPage*, kPageCount> m_pages;
  std::vector<settings::LoadStep> m_loadSteps;
};

}  // namespace kiv
