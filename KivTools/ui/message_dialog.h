// The small full-screen question or notice: a centred text and one or two
// buttons. The caller owns the object: Show, then read the result.
#pragma once

#include <string>
#include <string_view>

#include "KivTools/ui/dialog_window.h"
#include "KivTools/ui/field_sizes.h"

namespace kiv {

class MessageDialog : public WindowOfKind<MessageDialog> {
 public:
  static constexpr size_t kMessageField = 250;

  MessageDialog();

  // English texts, translated here; an empty second caption makes a box
  // with one button. Returns when the box has closed.
  void Show(std::u16string_view message, std::u16string_view firstCaption,
            std::u16string_view secondCaption);
  // 0 until a button ends the box, then 1 (first) or 2 (second).
  int result() const { return m_result; }

  const std::u16string& messageText() const { return m_messageText; }
  const std::u16string& firstCaption() const { return m_firstCaption; }
  const std::u16string& secondCaption() const { return m_secondCaption; }

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;

  std::u16string m_messageText;
  std::u16string m_firstCaption;
  std::u16string m_secondCaption;
  platform::Hwnd m_firstButton = platform::Hwnd::None;
  platform::Hwnd m_secondButton = platform::Hwnd::None;
  platform::Hwnd m_textWindow = platform::Hwnd::None;
  int m_result = 0;
};

}  // namespace kiv
