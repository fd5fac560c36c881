// What every window of the main program shares: the layout scale from the
// screen density, rectangles in base units, the full-screen set-up, the
// panel colours and the translation of texts cut to their fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/config_file.h"
#include "platform/dialog.h"
#include "platform/gdi.h"

namespace kiv {

// The screen's density, measured once per process by the first window.
struct DpiScale {
  int horizontal = 0;  // 0: not measured yet
  int vertical = 0;
};

DpiScale& ProcessDpiScale();
void MeasureDpiScale();
// 1 below 192 horizontal pixels per inch, 2 from 192.
int LayoutScale(const DpiScale& dpi);
int LayoutScale();

// A window's offsets and scale: base units of a 240 x 320 screen to pixels.
struct Layout {
  int xOffset = 0;
  int yOffset = 0;
  int scale = 1;

  platform::Rect Pixels(int x, int y, int width, int height) const;
  int Width(int width) const { return scale * width; }
};

// A check box's state, read and set.
bool IsChecked(platform::Hwnd box);
void SetChecked(platform::Hwnd box, bool checked);

// A control made at a rectangle in base units, identifier 0.
platform::Hwnd CreateControl(platform::Hwnd parent, std::u16string_view className,
                             std::u16string_view text, uint32_t style, const Layout& layout, int x,
                             int y, int width, int height);

inline constexpr platform::ColorRef kPanelBlue = 0xCC9966;
inline constexpr platform::ColorRef kPanelText = 0xFFFFFF;

// Flags of the shell's full-screen request.
inline constexpr uint32_t kHideTaskBarAndInputButton = 0x0A;
inline constexpr uint32_t kHideTaskBarInputButtonAndStart = 0x2A;

// Which steps of the set-up a window takes.
enum class FullScreenSteps {
  All,                      // the six steps
  KeepInputPanel,           // all but lowering the input panel
  KeepInputPanelHideStart,  // as KeepInputPanel, step 6 also hides the start icon
  InitAndForeground,        // steps 1 and 5: the window sizes itself
  None,                     // not a full-screen window (the background window)
};

// On the window's initialisation message, before its controls exist. False
// when the shell refused: the dialog has then been ended with 0.
bool FullScreenDialogSetup(platform::Hwnd window, FullScreenSteps steps = FullScreenSteps::All);
// The activate message of a full-screen window repeats the request.
void RepeatFullScreen(platform::Hwnd window, uint32_t flags);

// The panel-blue brush of one window: made at initialisation, deleted when
// the window closes (or with the object).
class PanelColours {
 public:
  PanelColours() = default;
  PanelColours(const PanelColours&) = delete;
  PanelColours& operator=(const PanelColours&) = delete;
  ~PanelColours();

  void Create();
  void Release();
  // The answer to a colour message for buttons, the dialog or static
  // texts: white on panel blue; none for other messages.
  std::optional<platform::LResult> Answer(uint32_t message, platform::WParam wParam) const;

 private:
  platform::Hbrush m_brush = platform::Hbrush::None;
};

// The translation of english cut to a field of fieldSize characters,
// terminator included.
std::u16string TranslateToField(const ConfigFile& language, std::u16string_view english,
                                size_t fieldSize);

}  // namespace kiv
