/*
 * Flips the panel's remembered state, without asking the system, and moves the focus only when
 * raising it.
 */
#include "KivTools/ui/input_panel.h"

#include "platform/dialog.h"
#include "platform/shell_ui.h"

namespace kiv {

void InputPanelToggle::Toggle(platform::Hwnd field) {
  m_raised = !m_raised;
  platform::SipShowIM(m_raised ? platform::SIPF_ON : platform::SIPF_OFF);
  if (m_raised) {
    platform::SetFocus(field);
  }
}

}  // namespace kiv
