/*
 * Holds what the dialogs share: check box helpers, scaling from layout units to pixels, the
 * full-screen set-up and the panel colours. The screen's resolution is kept once per process;
 * MeasureDpiScale must have run before LayoutScale can report a doubled layout. A Layout then
 * turns positions into pixels for CreateControl. PanelColours owns one brush and lends it to the
 * system in its answers to the colour messages.
 */
#include "KivTools/ui/dialog_conventions.h"

#include "KivTools/config/language.h"
#include "platform/controls.h"
#include "platform/shell_ui.h"

namespace kiv {

bool IsChecked(platform::Hwnd box) {
  // The third, indeterminate state of a check box counts as not checked.
  return platform::ButtonGetCheck(box) == platform::BST_CHECKED;
}

void SetChecked(platform::Hwnd box, bool checked) {
  platform::ButtonSetCheck(box, checked ? platform::BST_CHECKED : platform::BST_UNCHECKED);
}

namespace {

using platform::Hwnd;

constexpr int kNavigationBarHeight = 26;

}  // namespace

DpiScale& ProcessDpiScale() {
  static DpiScale dpi;
  return dpi;
}

void MeasureDpiScale() {
  DpiScale& dpi = ProcessDpiScale();
  // Zero means not measured yet, so later calls return here.
  if (dpi.horizontal != 0) {
    return;
  }
  platform::Hdc screen = platform::GetDC(Hwnd::None);
  dpi.horizontal = platform::GetDeviceCaps(screen, platform::LOGPIXELSX);
  dpi.vertical = platform::GetDeviceCaps(screen, platform::LOGPIXELSY);
  platform::ReleaseDC(Hwnd::None, screen);
}

int LayoutScale(const DpiScale& dpi) {
  // Only whole factors are used, chosen by the horizontal value alone: 96 and 131 give 1, 192
  // gives 2.
  return dpi.horizontal >= 192 ? 2 : 1;
}

int LayoutScale() {
  return LayoutScale(ProcessDpiScale());
}

platform::Rect Layout::Pixels(int x, int y, int width, int height) const {
  // The offsets are in layout units too and are scaled along. With scale 2 and no offsets, 10, 30,
  // 220, 160 becomes left 20, top 60, right 460, bottom 380.
  int left = scale * (x + xOffset);
  int top = scale * (y + yOffset);
  return platform::Rect{left, top, left + scale * width, top + scale * height};
}

Hwnd CreateControl(Hwnd parent, std::u16string_view className, std::u16string_view text,
                   uint32_t style, const Layout& layout, int x, int y, int width, int height) {
  platform::WindowParams params;
  params.className = std::u16string(className);
  params.title = std::u16string(text);
  params.style = style;
  params.parent = parent;
  params.rect = layout.Pixels(x, y, width, height);
  return platform::CreateWindow(std::move(params));
}

bool FullScreenDialogSetup(Hwnd window, FullScreenSteps steps) {
  platform::ShInitDlgInfo info;
  info.mask = platform::SHIDIM_FLAGS;
  info.dialog = window;
  info.flags = platform::SHIDIF_FULLSCREENNOMENUBAR;
  if (!platform::SHInitDialog(info)) {
    // The dialog is already ending when false is returned, so the caller should not go on setting
    // it up.
    platform::EndDialog(window, 0);
    return false;
  }
  // This choice leaves the window's place and the task bar as SHInitDialog set them.
  if (steps == FullScreenSteps::InitAndForeground) {
    platform::SetForegroundWindow(window);
    return true;
  }
  platform::Rect rect = platform::GetWindowRect(window);
  // The bar's height is in layout units: the top rises by 26 pixels at scale 1 and by 52 at scale
  // 2.
  rect.top -= kNavigationBarHeight * LayoutScale();
  if (steps == FullScreenSteps::All) {
    platform::SipShowIM(platform::SIPF_OFF);
  }
  // Right and bottom edges passed as the size: together with the raised top
  // the window covers the task-bar strip too.
  platform::MoveWindow(window, rect.left, rect.top, rect.right, rect.bottom,
                       platform::Repaint::Yes);
  platform::SetForegroundWindow(window);
  platform::SHFullScreen(window, steps == FullScreenSteps::KeepInputPanelHideStart
                                     ? kHideTaskBarInputButtonAndStart
                                     : kHideTaskBarAndInputButton);
  return true;
}

void RepeatFullScreen(Hwnd window, uint32_t flags) {
  platform::SHFullScreen(window, flags);
}

PanelColours::~PanelColours() {
  Release();
}

void PanelColours::Create() {
  // A second call keeps the existing brush instead of leaking it.
  if (m_brush == platform::Hbrush::None) {
    m_brush = platform::CreateSolidBrush(kPanelBlue);
  }
}

void PanelColours::Release() {
  if (m_brush != platform::Hbrush::None) {
    platform::DeleteObject(m_brush);
    // Marks the brush as gone, so that the destructor does not delete it twice and Create can make
    // a new one.
    m_brush = platform::Hbrush::None;
  }
}

std::optional<platform::LResult> PanelColours::Answer(uint32_t message,
                                                      platform::WParam wParam) const {
  if (message != platform::WM_CTLCOLORBTN && message != platform::WM_CTLCOLORDLG &&
      message != platform::WM_CTLCOLORSTATIC) {
    // No value tells the caller that the message is not a colour request and still needs its own
    // handling.
    return std::nullopt;
  }
  auto dc = static_cast<platform::Hdc>(wParam);
  platform::SetBkColor(dc, kPanelBlue);
  platform::SetTextColor(dc, kPanelText);
  // The system paints the background with this brush but does not take it over, so it must live as
  // long as the window asks for colours.
  return static_cast<platform::LResult>(m_brush);
}

std::u16string TranslateToField(const ConfigFile& language, std::u16string_view english,
                                size_t fieldSize) {
  std::u16string text = Translate(language, english);
  // A size of 0 means no limit, and testing it first keeps the subtraction from wrapping. A size
  // of 30 leaves at most 29 characters.
  if (fieldSize > 0 && text.size() > fieldSize - 1) {
    text.resize(fieldSize - 1);
  }
  return text;
}

}  // namespace kiv
