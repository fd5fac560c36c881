// What the standard controls share: their own copy of their text (the
// window table shows what the screen shows, never a secret), and the text
// messages.
#pragma once

#include <string>
#include <string_view>

#include "platform/emulated/toolkit/toolkit.h"

namespace platform::emulated {

class TextControl : public Control {
 public:
  explicit TextControl(uint32_t style) : m_style(style) {}
  LResult Handle(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override;
  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override;
  void InitText(Hwnd hwnd, std::u16string_view text) override { SetText(hwnd, text); }

  const std::u16string& text() const { return m_text; }
  // Keeps the text and shows it in the window table.
  void SetText(Hwnd hwnd, std::u16string_view text);

 protected:
  // What the screen shows for the text.
  virtual std::u16string Shown() const { return m_text; }
  uint32_t style() const { return m_style; }

 private:
  uint32_t m_style;
  std::u16string m_text;
};

// The text of a message's lParam (a terminated string; null is empty).
std::u16string_view TextParam(LParam lParam);
// Copies text into a caller's buffer of size characters, terminator
// included; the count copied.
LResult CopyToBuffer(std::u16string_view text, WParam size, LParam buffer);

}  // namespace platform::emulated
