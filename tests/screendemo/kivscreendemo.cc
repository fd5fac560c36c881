// A device program for trying the web screen with what windows show: a
// title with quotes and accented letters, a mode icon painted with its
// magenta left out, a long list, and an edit field that raises the soft
// input panel while it has the focus. A tapped row's text goes to the line
// at the top; "Done" ends the program.
#include <string>

#include "KivTools/rules/mode_images.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/shell_ui.h"

namespace {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

constexpr uint32_t kChild = 0x50010000;  // visible child, tab stop
constexpr int kRows = 40;

// State the handlers share through g_demo, because Proc gets only a window and message values.
// Init fills the handles, and main fills module before the dialog opens.
struct Demo {
  platform::ResourceModule module;
  Hwnd dialog = Hwnd::None;
  Hwnd line = Hwnd::None;
  Hwnd list = Hwnd::None;
  Hwnd done = Hwnd::None;
};

Demo g_demo;

// The rect holds edges, not a size: the edit field's {4, 212, 236, 232} is 232 wide and 20 high.
Hwnd Make(Hwnd parent, std::u16string_view cls, std::u16string_view text, uint32_t style,
          platform::Rect rect) {
  return platform::CreateWindow(
      {std::u16string(cls), std::u16string(text), style, parent, rect, {}});
}

void Init(Hwnd dialog) {
  g_demo.dialog = dialog;
  g_demo.line = Make(dialog, platform::kStaticClass, u"Say \"hi\" \u2014 caf\u00e9", kChild,
                     {44, 4, 236, 20});
  g_demo.list = Make(dialog, platform::kListViewClass, u"",
                     kChild | platform::LVS_REPORT | platform::LVS_SINGLESEL, {4, 44, 236, 204});
  platform::ListViewInsertColumn(g_demo.list, 0, u"Row", 200);
  for (int i = 0; i < kRows; ++i) {
    std::string text = "Row " + std::to_string(i + 1);
    // Copying char by char widens the text correctly only because it is plain ASCII. Index 0 shows
    // "Row 1", index 39 "Row 40".
    platform::ListViewInsertItem(g_demo.list, i, std::u16string(text.begin(), text.end()));
  }
  Make(dialog, platform::kEditClass, u"", kChild | platform::ES_AUTOHSCROLL, {4, 212, 236, 232});
  g_demo.done = Make(dialog, platform::kButtonClass, u"Done", kChild, {90, 290, 150, 310});
}

// The icon is drawn unscaled, 32 by 32 pixels, at (4, 4), left of the text line that starts at x
// 44. BeginPaint and EndPaint must stay paired, or the window keeps asking to be painted.
void Paint(Hwnd hwnd) {
  platform::PaintStruct paint = platform::BeginPaint(hwnd);
  // The id must match the key under which main stores the image.
  platform::Hbitmap icon = platform::SHLoadImageResource(g_demo.module, 119);
  platform::Hdc memory = platform::CreateCompatibleDC(paint.dc);
  platform::Hbitmap old = platform::SelectObject(memory, icon);
  platform::TransparentBlt(paint.dc, {4, 4, 36, 36}, memory, {0, 0, 32, 32},
                           platform::Rgb(255, 0, 255));
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back first.
  platform::SelectObject(memory, old);
  platform::DeleteDC(memory);
  platform::DeleteObject(icon);
  platform::EndPaint(hwnd, paint);
}

void Notified(const platform::NmHdr& header) {
  if (header.hwndFrom != g_demo.list || header.code != platform::LVN_ITEMCHANGED) {
    return;
  }
  // The change notice also comes for a row that loses its selection, so the list is asked which
  // row is selected now. The search starts before the first row with -1; a negative answer leaves
  // the line's text as it was.
  int row = platform::ListViewGetNextItem(g_demo.list, -1, platform::LVNI_SELECTED);
  if (row >= 0) {
    platform::SetWindowText(g_demo.line,
                            u"Tapped " + platform::ListViewGetItemText(g_demo.list, row, 0));
  }
}

LResult Proc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      Init(hwnd);
      // Returning 1 lets the dialog manager set the initial focus itself.
      return 1;
    case platform::WM_PAINT:
      Paint(hwnd);
      return 0;
    case platform::WM_NOTIFY:
      Notified(platform::NotifyHeader(lParam));
      return 0;
    case platform::WM_COMMAND:
      // For a control's command, lParam carries its handle and the high word of wParam the
      // notification code. The button is told by handle, the edit field by its focus codes.
      if (static_cast<Hwnd>(lParam) == g_demo.done) {
        platform::EndDialog(hwnd, 1);
      } else if (platform::HiWord(wParam) == platform::EN_SETFOCUS) {
        platform::SipShowIM(platform::SIPF_ON);
      } else if (platform::HiWord(wParam) == platform::EN_KILLFOCUS) {
        platform::SipShowIM(platform::SIPF_OFF);
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int main() {
  g_demo.module.images[119] = kiv::ModeImagePng(3, 32);
  platform::InitCommonControlsEx(platform::ICC_LISTVIEW_CLASSES);
  platform::DialogTemplate dialog;
  dialog.caption = u"Demo \"quoted\" \u00e9t\u00e9";
  dialog.style = 0x90C800C8;
  dialog.cx = 160;
  dialog.cy = 213;
  // The call is modal and returns the value given to EndDialog, so "Done" makes the exit code 1.
  return static_cast<int>(platform::DialogBoxIndirectParam(dialog, Hwnd::None, Proc));
}
