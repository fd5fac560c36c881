// The soft input panel that a window's keyboard button raises and lowers.
#pragma once

#include "platform/window.h"

namespace kiv {

class InputPanelToggle {
 public:
  // Lowers the panel when this window raised it; else raises it and gives
  // the focus to the field that takes the typing.
  void Toggle(platform::Hwnd field);
  // A window opened again starts with the panel taken as down.
  void Forget() { m_raised = false; }

 private:
  bool m_raised = false;
};

}  // namespace kiv
