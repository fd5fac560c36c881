// Drawing: device contexts, colours, brushes, images and image lists. What a
// window paints is recorded as its display list (fills, texts, images with a
// transparent colour), which the screen of the device shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/resource.h"

namespace platform {

using ColorRef = uint32_t;  // 0x00BBGGRR
constexpr ColorRef Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
         (static_cast<ColorRef>(blue) << 16);
}

enum class Hdc : uint64_t { None = 0 };
enum class Hbrush : uint64_t { None = 0 };
enum class Hbitmap : uint64_t { None = 0 };

inline constexpr int HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90;

// hwnd None: the screen.
Hdc GetDC(Hwnd hwnd);
bool ReleaseDC(Hwnd hwnd, Hdc dc);
int GetDeviceCaps(Hdc dc, int index);

// Both return the previous colour.
ColorRef SetBkColor(Hdc dc, ColorRef colour);
ColorRef SetTextColor(Hdc dc, ColorRef colour);
ColorRef GetBkColor(Hdc dc);
ColorRef GetTextColor(Hdc dc);

Hbrush CreateSolidBrush(ColorRef colour);
bool DeleteObject(Hbrush brush);
bool DeleteObject(Hbitmap bitmap);
// Brushes and images of this process not yet deleted.
size_t LiveGdiObjects();

struct PaintStruct {
  Hdc dc = Hdc::None;
  bool erase = false;
  Rect paint;
};
// Starts the window's display list afresh; an erase asks the window for its
// background (WM_CTLCOLORDLG) first.
PaintStruct BeginPaint(Hwnd hwnd);
void EndPaint(Hwnd hwnd, const PaintStruct& paint);

inline constexpr uint32_t DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                          DT_SINGLELINE = 0x20;
bool FillRect(Hdc dc, Rect rect, Hbrush brush);
bool DrawText(Hdc dc, std::u16string_view text, Rect rect, uint32_t format);

// Images. Only the size is read from the file; the screen shows the file
// itself. None when the file is missing or not a BMP, GIF, JPEG or PNG.
Hbitmap SHLoadImageFile(std::u16string_view devicePath);
Hbitmap SHLoadImageResource(const ResourceModule& module, int id);
Hbitmap LoadBitmap(const ResourceModule& module, int id);
struct BitmapSize {
  int width = 0;
  int height = 0;
};
BitmapSize GetBitmapSize(Hbitmap bitmap);

Hdc CreateCompatibleDC(Hdc dc);
bool DeleteDC(Hdc dc);
// Returns the image selected before.
Hbitmap SelectObject(Hdc dc, Hbitmap bitmap);
// Draws the image selected into source, leaving the transparent colour out.
bool TransparentBlt(Hdc dest, Rect destRect, Hdc source, Rect sourceRect, ColorRef transparent);

// Image lists of equal-sized images.
inline constexpr uint32_t ILC_MASK = 0x1, ILC_COLOR = 0x0;
HImageList ImageListCreate(int width, int height, uint32_t flags, int initial, int grow);
// Cuts the image into pieces of the list's width; the index of the first
// one, -1 on failure.
int ImageListAddMasked(HImageList list, Hbitmap bitmap, ColorRef mask);
int ImageListGetImageCount(HImageList list);
bool ImageListDestroy(HImageList list);

// One recorded drawing step.
struct DisplayItem {
  enum class Kind { Fill, Text, Image };
  Kind kind = Kind::Fill;
  Rect rect;                 // client coordinates
  ColorRef colour = 0;       // fill colour, or text colour
  ColorRef background = 0;   // behind a text
  std::u16string text;       // a text, or an image's source ("file:\path", "res:117")
  uint32_t format = 0;       // of a text
  Rect source;               // of an image
  ColorRef transparent = 0;  // of an image
};
// The window's display list as last painted.
std::vector<DisplayItem> GetDisplayList(Hwnd hwnd);

}  // namespace platform
