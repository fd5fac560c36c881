// The password dialog: the password twice, its kind and the prompt time.
// When the device already has an active password, only that one is taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/input_panel.h"

namespace kiv {

enum class PasswordKind { StrongAlphanumeric = 0, SimplePin = 1 };

// What the editor and the dialog share: the prompt time shown first, and
// what was accepted.
struct PasswordRequest {
  int result = 0;              // 1 accepted, 0 cancelled
  unsigned promptMinutes = 0;  // in: preset; out: chosen
  std::u16string password;     // accepted only
  PasswordKind kind = PasswordKind::StrongAlphanumeric;
};

// The most characters a password field takes.
inline constexpr size_t kPasswordChars = 149;

// A strength test's code (0 passes).
struct Strength {
  int code = 0;
  bool passes() const { return code == 0; }
};
// 1: a single character; 2: a character other than a digit (an empty PIN
// too); 3: a digit making up more than half of the PIN.
Strength CheckPinStrength(std::u16string_view pin);
// 1: fewer than 4 characters; 4: two or more of digits, lower-case and
// upper-case letters and other printable characters missing.
Strength CheckAlphanumericStrength(std::u16string_view password);

// "1.5 h" gives 90, "12 h" 720, "5 min" 5.
unsigned PromptMinutes(std::u16string_view entry);
// The entry text that shows a preset: "%d h" from an hour, else "%d min".
std::u16string PromptEntry(unsigned minutes);

class PasswordDialog : public WindowOfKind<PasswordDialog> {
 public:
  PasswordDialog();
  // Shows the dialog until Validate succeeds or it is cancelled or closed.
  void Run(PasswordRequest& request);

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void Validate();
  void Refuse(std::u16string_view english);

  PasswordRequest* m_request = nullptr;
  InputPanelToggle m_inputPanel;
  platform::Hwnd m_message = platform::Hwnd::None;
  platform::Hwnd m_inputPanelButton = platform::Hwnd::None;
  platform::Hwnd m_kinds = platform::Hwnd::None;
  platform::Hwnd m_password = platform::Hwnd::None;
  platform::Hwnd m_confirmation = platform::Hwnd::None;
  platform::Hwnd m_prompts = platform::Hwnd::None;
  platform::Hwnd m_validate = platform::Hwnd::None;
  platform::Hwnd m_cancel = platform::Hwnd::None;
};

}  // namespace kiv
