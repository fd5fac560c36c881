// One view of the "Switches" page behind its overview: the time rules, the
// calendar rules or the cells of the mode. Each has its own Enable key and
// a rule list that unchecking the Enable box empties on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/settings/settings_page.h"

namespace kiv::settings {

class SwitchSubPage {
 public:
  explicit SwitchSubPage(PageHost& host) : m_host(host) {}
  SwitchSubPage(const SwitchSubPage&) = delete;
  SwitchSubPage& operator=(const SwitchSubPage&) = delete;
  virtual ~SwitchSubPage() = default;

  virtual std::u16string_view EnableKey() const = 0;
  // Creates the controls through add, which makes them the page's too.
  virtual void Create(const ConfigFile& language) = 0;
  virtual void FillFixedLists(const ConfigFile& /*language*/) {}
  virtual std::vector<LoadStep> LoadSteps() = 0;
  // Empties the rule list on the screen; the stored rules stay.
  void HideRules();
  // Brings back the rules HideRules took off the screen, so that "+" and
  // "-" work on the stored rules rather than on an empty list.
  void ShowStoredRules();
  // Every time the page is shown, whether this view is open or not.
  virtual void OnPageShown() {}
  virtual bool OnCommand(platform::Hwnd control, uint16_t code) = 0;

  void Show(bool enabled) const;
  void SetAdder(std::function<platform::Hwnd(std::u16string_view, std::u16string_view, uint32_t,
                                             int, int, int, int)>
                    add) {
    m_add = std::move(add);
  }

 protected:
  platform::Hwnd Add(std::u16string_view className, std::u16string_view text, uint32_t style, int x,
                     int y, int width, int height);
  PageHost& host() const { return m_host; }
  // Fills the rule list from the mode file: the load step of the rules.
  void LoadRules(const ConfigFile& mode);
  // Writes a key of the mode file and sets the unsaved-changes flag.
  void Store(std::u16string_view key, std::u16string_view value) const;

 private:
  virtual void EmptyRules() = 0;
  virtual void FillRules(const ConfigFile& mode) = 0;

  bool m_rulesHidden = false;
  PageHost& m_host;
  std::function<platform::Hwnd(std::u16string_view, std::u16string_view, uint32_t, int, int, int,
                               int)>
      m_add;
  std::vector<platform::Hwnd> m_controls;
};

// Report-view list helpers the views share.
// The texts of one column of a list view, top to bottom.
std::vector<std::u16string> ColumnTexts(platform::Hwnd list, int column);
// Deletes the row at the selection mark; false when none is marked.
bool DeleteMarkedRow(platform::Hwnd list);

}  // namespace kiv::settings
