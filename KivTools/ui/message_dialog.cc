/*
 * Translates and cuts the texts before the modal loop starts, because OnInit builds the controls
 * from the stored strings. A button press stores its number in m_result and ends the box; WM_CLOSE
 * ends it without touching m_result.
 */
#include "KivTools/ui/message_dialog.h"

#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/control_styles.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

}  // namespace

MessageDialog::MessageDialog()
    : WindowOfKind({kToolsDialog, FullScreenSteps::All, kHideTaskBarInputButtonAndStart}) {}

void MessageDialog::Show(std::u16string_view message, std::u16string_view firstCaption,
                         std::u16string_view secondCaption) {
  ConfigFile language = OpenLanguage();
  m_messageText = TranslateToField(language, message, kMessageField);
  m_firstCaption = TranslateToField(language, firstCaption, kCaptionField);
  // An empty caption is kept empty and not looked up, because OnInit chooses the layout by it.
  m_secondCaption =
      secondCaption.empty() ? u"" : TranslateToField(language, secondCaption, kCaptionField);
  language.Close();
  RunModal();
}

void MessageDialog::OnInit() {
  m_textWindow = AddControl(platform::kStaticClass, m_messageText, kCentredText, 20, 100, 200, 100);
  // Both layouts are centred on a width of 240: one button spans 90 to 150, two span 55 to 115 and
  // 125 to 185.
  if (m_secondCaption.empty()) {
    m_firstButton =
        AddControl(platform::kButtonClass, m_firstCaption, kPushButton, 90, 200, 60, 20);
    return;
  }
  m_firstButton = AddControl(platform::kButtonClass, m_firstCaption, kPushButton, 55, 200, 60, 20);
  m_secondButton =
      AddControl(platform::kButtonClass, m_secondCaption, kPushButton, 125, 200, 60, 20);
}

LResult MessageDialog::OnMessage(uint32_t message, WParam, LParam lParam) {
  if (message == platform::WM_CLOSE) {
    End(0);
  } else if (message == platform::WM_COMMAND) {
    Hwnd from = static_cast<Hwnd>(lParam);
    // In a one-button box m_secondButton is None too, so a command without a control would
    // otherwise count as the second button.
    if (from == Hwnd::None) {
      return 0;
    }
    if (from == m_firstButton) {
      m_result = 1;
      End(1);
    } else if (from == m_secondButton) {
      m_result = 2;
      End(2);
    }
  }
  return 0;
}

}  // namespace kiv
