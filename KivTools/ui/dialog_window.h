// The base of every window of the main program: one open object per window
// kind reached by the kind's dialog procedure, the full-screen set-up with the
// kind's steps, the activate flags, the panel colours with one brush per
// window and the layout scale. A window states its kind, creates its controls
// in OnInit and answers its own messages in OnMessage.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "KivTools/ui/dialog_conventions.h"
#include "platform/window.h"

namespace kiv {

// What sets one kind of window apart from the others.
struct WindowKind {
  int dialogTemplate = 0;
  FullScreenSteps steps = FullScreenSteps::All;
  // Flags of the full-screen request repeated on the activate message; none
  // for a window that does not repeat it.
  std::optional<uint32_t> activateFlags;
};

class DialogWindow {
 public:
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  virtual ~DialogWindow();

  platform::Hwnd window() const { return m_window; }
  const Layout& layout() const { return m_layout; }

  // The initialisation message runs the set-up, then OnInit; the colour
  // messages, the activate message and the end of the window are answered
  // here; everything else goes to OnMessage.
  platform::LResult HandleMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

 protected:
  explicit DialogWindow(WindowKind kind) : m_kind(kind) {}

  // Runs the kind's template modally with the given procedure, after the
  // screen's density is measured. Without an owner, a window opened while
  // another window of the thread runs is owned by it. The dialog's result;
  // -1 when the template or the dialog cannot be made.
  int64_t RunModal(platform::WindowProc proc, platform::Hwnd owner);
  // The same template as a modeless window (the background window).
  platform::Hwnd CreateModeless(platform::WindowProc proc);

  // After the set-up has succeeded: the window's controls.
  virtual void OnInit() = 0;
  virtual platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
  // When the window is being destroyed, before its brush goes.
  virtual void OnDestroy() {}

  // A child control at a rectangle in base units.
  platform::Hwnd AddControl(std::u16string_view className, std::u16string_view text, uint32_t style,
                            int x, int y, int width, int height) const;

  void End(int64_t result) const;

  // Sizes the window (device pixels), puts it in the middle of the screen
  // and in front. `centred` is the height that is centred when the window
  // reaches below it (the indicator's name under its picture); a window
  // larger than the screen stays at its top left corner.
  void PlaceCentred(int width, int height, std::optional<int> centred = std::nullopt) const;

  // A window that is going stays deaf to clicks while it does its last work
  // (a switch, a program started), so that a second tap cannot act twice;
  // hidden at once when asked, before that work.
  enum class WhileClosing { Shown, Hidden };
  void BeginClosing(WhileClosing look = WhileClosing::Shown);
  bool Closing() const { return m_closing; }
  // Begins closing and ends the dialog with 0.
  void Close();

 private:
  void Initialise(platform::Hwnd hwnd);

  WindowKind m_kind;
  platform::Hwnd m_window = platform::Hwnd::None;
  Layout m_layout;
  PanelColours m_colours;
  bool m_closing = false;
};

// The process-wide reference of one window kind: set by the opener while the
// window runs, read by the kind's dialog procedure. At most one window of a
// kind is open at a time.
template <class Window>
class WindowOfKind : public DialogWindow {
 public:
  // The open window of this kind, or null.
  static Window* Open() { return s_open; }

 protected:
  using DialogWindow::DialogWindow;

  int64_t RunModal(platform::Hwnd owner = platform::Hwnd::None) {
    Window* previous = s_open;
    s_open = static_cast<Window*>(this);
    int64_t result = DialogWindow::RunModal(&Procedure, owner);
    s_open = previous;
    return result;
  }

  platform::Hwnd CreateModeless() {
    s_open = static_cast<Window*>(this);
    return DialogWindow::CreateModeless(&Procedure);
  }

  ~WindowOfKind() override {
    if (s_open == this) {
      s_open = nullptr;
    }
  }

 private:
  static platform::LResult Procedure(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam) {
    return s_open == nullptr ? 0 : s_open->HandleMessage(hwnd, message, wParam, lParam);
  }

  static inline Window* s_open = nullptr;
};

}  // namespace kiv
