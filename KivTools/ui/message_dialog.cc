#include "KivTools/ui/message_dialog.h"

#include "KivTools/config/language.h"
#include "KivTools/resources/resources.h"
#include "platform/controls.h"

namespace kiv {

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr uint32_t kCentredText = 0x50010001;
constexpr uint32_t kPushButton = 0x50010000;

// The box's procedure reaches the open box through this reference.
MessageDialog* g_messageDialog = nullptr;

LResult MessageDialogProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  return g_messageDialog == nullptr ? 0
                                    : g_messageDialog->HandleMessage(hwnd, message, wParam, lParam);
}

}  // namespace

void MessageDialog::Show(std::u16string_view message, std::u16string_view firstCaption,
                         std::u16string_view secondCaption) {
  MeasureDpiScale();
  g_messageDialog = this;
  m_instance = &ProgramModule();
  ConfigFile language = OpenLanguage();
  m_messageText = TranslateToField(language, message, kMessageField);
  m_firstCaption = TranslateToField(language, firstCaption, kCaptionField);
  m_secondCaption =
      secondCaption.empty() ? u"" : TranslateToField(language, secondCaption, kCaptionField);
  language.Close();
  std::optional<platform::DialogTemplate> dialog =
      platform::FindDialogTemplate(*m_instance, kToolsDialog);
  if (dialog) {
    platform::DialogBoxIndirectParam(*dialog, Hwnd::None, MessageDialogProc);
  }
  m_window = Hwnd::None;
  g_messageDialog = nullptr;
}

LResult MessageDialog::HandleMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (std::optional<LResult> colour = m_colours.Answer(message, wParam)) {
    return *colour;
  }
  switch (message) {
    case platform::WM_INITDIALOG:
      OnInit(hwnd);
      return 1;
    case platform::WM_COMMAND:
      OnCommand(lParam);
      return 0;
    case platform::WM_ACTIVATE:
      RepeatFullScreen(hwnd, kHideTaskBarInputButtonAndStart);
      return 0;
    case platform::WM_CLOSE:
      platform::EndDialog(hwnd, 0);
      return 0;
    case platform::WM_DESTROY:
      m_colours.Release();
      return 0;
    default:
      return 0;
  }
}

void MessageDialog::OnInit(Hwnd hwnd) {
  m_window = hwnd;
  if (!FullScreenDialogSetup(hwnd)) {
    return;
  }
  m_colours.Create();
  m_layout = Layout{0, 0, LayoutScale()};
  m_textWindow = CreateControl(hwnd, platform::kStaticClass, m_messageText, kCentredText, m_layout,
                               20, 100, 200, 100);
  if (m_secondCaption.empty()) {
    m_firstButton = CreateControl(hwnd, platform::kButtonClass, m_firstCaption, kPushButton,
                                  m_layout, 90, 200, 60, 20);
    return;
  }
  m_firstButton = CreateControl(hwnd, platform::kButtonClass, m_firstCaption, kPushButton, m_layout,
                                55, 200, 60, 20);
  m_secondButton = CreateControl(hwnd, platform::kButtonClass, m_secondCaption, kPushButton,
                                 m_layout, 125, 200, 60, 20);
}

void MessageDialog::OnCommand(LParam control) {
  Hwnd from = static_cast<Hwnd>(control);
  if (from == Hwnd::None) {
    return;
  }
  if (from == m_firstButton) {
    m_result = 1;
    platform::EndDialog(m_window, 1);
  } else if (from == m_secondButton) {
    m_result = 2;
    platform::EndDialog(m_window, 2);
  }
}

}  // namespace kiv
