// A device after its first start with the settings editor open on a thread
// of its own; controls are found by their place in base units, as the page
// tables give them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "KivTools/config/data_files.h"
#include "KivTools/config/event_log.h"
#include "KivTools/ui/settings/settings_editor.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_device.h"

namespace kiv::test {

// Page list positions.
enum Page {
  kVolumesPage = 0,
  kPhonePage,
  kNotificationsPage,
  kCommunicationPage,
  kSoundsPage,
  kBatteryBacklightPage,
  kExternalBacklightPage,
  kPowerPage,
  kMiscPage,
  kSwitchesPage,
  kCallFilterPage,
};

class EditorFixture : public ::testing::Test {
 public:
  void SetUp() override { CreateDataFiles(); }

  void TearDown() override {
    if (m_driver) {
      m_driver->Close();
      m_driver.reset();
    }
  }

  void OpenEditor() {
    m_driver = std::make_unique<DialogDriver>([] {
      EventLog log;
      SettingsEditor editor(log);
      editor.Open();
      return int64_t{0};
    });
  }

  DialogDriver& driver() { return *m_driver; }

  // The visible control of the top window whose top-left corner lies at
  // x, y in base units.
  platform::Hwnd At(int x, int y) const {
    for (platform::Hwnd control : m_driver->Controls()) {
      platform::Rect rect = platform::GetWindowRect(control);
      if (rect.left == x && rect.top == y && platform::IsWindowVisible(control)) {
        return control;
      }
    }
    ADD_FAILURE() << "no visible control at " << x << ", " << y;
    return platform::Hwnd::None;
  }

  kiv::test::ControlState State(platform::Hwnd control) const { return m_driver->State(control); }
  kiv::test::ControlState StateAt(int x, int y) const { return State(At(x, y)); }

  // Chooses an entry of a drop-down list as a finger would: open, tap the
  // row; keys when the row is scrolled out of sight.
  void Choose(platform::Hwnd list, int index) {
    platform::Rect rect = platform::GetScreenRect(list);
    const int field = std::min(rect.bottom - rect.top, 20);
    m_driver->Tap(list);
    kiv::test::ControlState state = State(list);
    const int rows = std::max(1, (rect.bottom - rect.top - field) / 18);
    const int top = state.selectionMark < 0 ? 0 : state.selectionMark;
    if (index >= top && index < top + rows) {
      m_driver->TapAt(platform::Point{rect.left + 5, rect.top + field + (index - top) * 18 + 9});
      return;
    }
    for (int at = state.selected; at != index; at += at < index ? 1 : -1) {
      m_driver->Key(at < index ? platform::VK_DOWN : platform::VK_UP);
    }
    m_driver->Key(platform::VK_RETURN);
  }
  void ChooseAt(int x, int y, int index) { Choose(At(x, y), index); }
  void ChoosePage(Page page) { Choose(At(70, 35), page); }
  void TapAt(int x, int y) { m_driver->Tap(At(x, y)); }

  platform::Hwnd SaveButton() const { return m_driver->ControlWithText(u"Save"); }
  platform::Hwnd CloseButton() const { return m_driver->ControlWithText(u"Close"); }
  platform::Hwnd EnableBox() const { return At(3, 61); }
  // Whether the top window is the save question.
  bool Asking() const {
    return m_driver->ControlWithText(u"You changed a setting. Would you like to save ?") !=
           platform::Hwnd::None;
  }
  void Answer(std::u16string_view button) { m_driver->Tap(m_driver->ControlWithText(button)); }

  // Mode files on the device.
  static std::u16string ModeValue(int mode, std::u16string_view key) {
    ConfigFile file;
    file.Open(ModeFilePath(mode));
    return file.GetValue(key);
  }
  static std::u16string ModeText(int mode) {
    ConfigFile file;
    file.Open(ModeFilePath(mode));
    return file.Text();
  }
  static void SetModeValues(
      int mode, std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> values) {
    ConfigFile file;
    file.Open(ModeFilePath(mode));
    for (auto [key, value] : values) {
      file.SetValue(key, value);
    }
    file.Save();
  }
  static void SetCurrentMode(std::u16string_view mode) {
    ConfigFile global;
    global.Open(GlobalConfigPath());
    global.SetValue(keys::kDefaultMode, mode);
    global.Save();
  }

  TestDevice m_device;
  std::unique_ptr<DialogDriver> m_driver;
};

}  // namespace kiv::test
