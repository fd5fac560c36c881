// One page of the settings editor: its controls inside the page frame, the
// mode keys they edit, how they load from the mode file, how they show
// enabled or greyed, and what a command from one of them does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/dialog_conventions.h"
#include "common/config_file.h"
#include "platform/window.h"

namespace kiv::settings {

// The editor's buttons below the page: "Save" with "Close", or "Save" with
// "Back" while a page shows a sub-page.
enum class EditorButtons { SaveAndClose, SaveAndBack };
// The editor's Enable check box.
enum class EnableBox { Hidden, Checked, Unchecked };
// The group box drawn above the page frame (the switches overview's).
enum class UpperFrame { Hidden, Shown };

// A listed mode: its real number and its name.
struct ListedMode {
  int number = 0;
  std::u16string name;
};

// What a page reaches of the editor that holds it.
class PageHost {
 public:
  virtual ~PageHost() = default;
  // The open mode file; every edit goes into its text at once.
  virtual ConfigFile& Mode() = 0;
  // Sets the unsaved-changes flag.
  virtual void MarkChanged() = 0;
  // A control of the editor window at a rectangle in base units.
  virtual platform::Hwnd AddControl(std::u16string_view className, std::u16string_view text,
                                    uint32_t style, int x, int y, int width, int height) = 0;
  // The "abc" buttons: lowers the input panel when an "abc" button raised
  // it, else raises it and gives focus the keyboard.
  virtual void ToggleInputPanel(platform::Hwnd focus) = 0;

  // The mode the open file belongs to, and the modes of the mode list.
  virtual int ModeNumber() const = 0;
  virtual std::vector<ListedMode> ListedModes() const = 0;

  // For a page that shows itself (ShowItself): the editor's own controls.
  virtual void HidePageControls() = 0;
  virtual void ShowButtons(EditorButtons buttons) = 0;
  virtual void ShowEnableBox(EnableBox box) = 0;
  virtual void PlaceFrames(int frameY, int frameHeight, UpperFrame upper) = 0;
  // Shows the page selected in the page list, as a change of page does.
  virtual void ShowSelectedPage() = 0;
};

// Reading one mode key into the page's controls.
struct LoadStep {
  std::u16string_view key;
  std::function<void(const ConfigFile& mode)> load;
};

// The pseudo key under which the notification blocks are loaded, last.
inline constexpr std::u16string_view kNotificationBlocksStep = u"<Notification";

class SettingsPage {
 public:
  SettingsPage(const SettingsPage&) = delete;
  SettingsPage& operator=(const SettingsPage&) = delete;
  virtual ~SettingsPage() = default;

  // The English name in the page list.
  virtual std::u16string_view Name() const = 0;
  // The key of the page's Enable check box; none for a page without one.
  virtual std::optional<std::u16string_view> EnableKey() const = 0;
  // Height of the page frame in base units.
  virtual int FrameHeight() const = 0;

  // Makes the controls with captions from the language file.
  virtual void Create(const ConfigFile& language) = 0;
  // The fixed lists of the page, filled once at opening.
  virtual void FillFixedLists(const ConfigFile& /*language*/) {}
  // The keys this page loads, each with its reader.
  virtual std::vector<LoadStep> LoadSteps() { return {}; }
  // Shows the controls, enabled or greyed by the page's rules.
  virtual void Show(bool enabled) = 0;
  // A WM_COMMAND from one of the page's controls; false when the control
  // is not the page's.
  virtual bool OnCommand(platform::Hwnd control, uint16_t code) = 0;
  // A page with views of its own shows itself, editor controls included,
  // given its Enable value; false leaves it to the editor.
  virtual bool ShowItself(int /*enabled*/) { return false; }
  // The editor's "Back" was pressed.
  virtual void Back() {}

  void Hide() const;
  const std::vector<platform::Hwnd>& controls() const { return m_controls; }

 protected:
  explicit SettingsPage(PageHost& host) : m_host(host) {}

  platform::Hwnd Add(std::u16string_view className, std::u16string_view text, uint32_t style, int x,
                     int y, int width, int height);
  PageHost& host() const { return m_host; }
  ConfigFile& mode() const { return m_host.Mode(); }
  // Writes a key of the mode file and sets the unsaved-changes flag.
  void Store(std::u16string_view key, std::u16string_view value) const;
  void Store(std::u16string_view key, int value) const;
  // Shows every control of the page with the same enabling.
  void ShowAll(bool enabled) const;

 private:
  PageHost& m_host;
  std::vector<platform::Hwnd> m_controls;
};

// Small helpers over the toolkit.
void Enable(platform::Hwnd control, bool enabled);
// Fills a list with the texts (translated when a language is given).
void FillList(platform::Hwnd list, std::initializer_list<std::u16string_view> texts,
              const ConfigFile* language = nullptr);
// The selected entry's text; empty without a selection.
std::u16string SelectedText(platform::Hwnd list);
// Empties a list and makes text its only entry, selected.
void ShowOnlyEntry(platform::Hwnd list, std::u16string_view text);

}  // namespace kiv::settings
