// The mode indicator "KivGraph": the current mode's picture and name for a
// moment. Each further start steps it to the next mode; the mode shown when
// the starts stop is applied.
#pragma once

#include <string>
#include <vector>

#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/existing_modes.h"

namespace kiv {

// Shows the indicator and returns when it has closed; when another start
// shows it already, steps that one instead and returns at once.
void RunModeIndicator();

class ModeIndicator : public WindowOfKind<ModeIndicator> {
 public:
  static constexpr uint32_t kTimer = 1;
  static constexpr uint32_t kTimerMilliseconds = 2000;

  ModeIndicator();
  void Run();

  int selectedMode() const { return m_selected; }

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void PlaceWindow(int iconWidth);
  std::u16string NameOf(int mode) const;
  void StepToNextMode();
  void Tick();

  std::vector<ExistingMode> m_modes;
  platform::Hwnd m_label = platform::Hwnd::None;
  int m_selected = 0;
  bool m_tickAllowed = false;
};

}  // namespace kiv
