/*
 * Loads, draws and measures mode pictures, with the user's image files going before the built-in
 * resources. LoadModeImage hands its bitmap over to the caller, so the drawing and measuring
 * functions each delete what they get.
 */
#include "KivTools/ui/mode_icons.h"

#include <cstdlib>
#include <string>

#include "KivTools/rules/mode_images.h"
#include "KivTools/ui/dialog_conventions.h"
#include "common/data_paths.h"
#include "common/install_folder.h"
#include "common/text.h"

namespace kiv {

namespace {

using platform::Hbitmap;

// Pixels of this colour are left undrawn, so the window shows through them.
constexpr platform::ColorRef kMagenta = 0xFF00FF;
constexpr int kSmallIcon = 32;
constexpr int kLargeIcon = 64;

bool DenseScreen() {
  MeasureDpiScale();
  return LayoutScale() == 2;
}

}  // namespace

Hbitmap LoadModeImage(const platform::ResourceModule& module, int mode, IconSources sources) {
  for (std::u16string_view extension : kModeIconExtensions) {
    Hbitmap image = platform::SHLoadImageFile(ModeIconPath(mode, extension));
    if (image != Hbitmap::None) {
      return image;
    }
  }
  // The range limits only the built-in images; a user's file is tried for any mode number.
  if (sources == IconSources::UserOnly || mode < kFirstMode || mode > kLastMode) {
    return Hbitmap::None;
  }
  // Built-in images are numbered in mode order within each density: mode 1 is first itself, mode 3
  // is first + 2.
  const int first = DenseScreen() ? kFirstLargeModeImage : kFirstSmallModeImage;
  return platform::SHLoadImageResource(module, first + mode - 1);
}

void DrawModeIcon(platform::Hwnd window, const platform::ResourceModule& module, int mode, int x,
                  int y) {
  MeasureDpiScale();
  const int scale = LayoutScale();
  // Zero asks for the default margin, 10 or 20 pixels by scale, so an icon cannot be placed at 0
  // itself.
  x = x == 0 ? 10 * scale : x;
  y = y == 0 ? 10 * scale : y;
  platform::PaintStruct paint = platform::BeginPaint(window);
  platform::Hdc memory = platform::CreateCompatibleDC(paint.dc);
  Hbitmap image = LoadModeImage(module, mode, IconSources::UserAndBuiltIn);
  if (image != Hbitmap::None) {
    Hbitmap previous = platform::SelectObject(memory, image);
    platform::BitmapSize size = platform::GetBitmapSize(image);
    // The built-in images come per density and the indicator is sized for
    // the image's own size: drawn as it is.
    const int width = size.width;
    // A bitmap stored top-down can report a negative height.
    const int height = std::abs(size.height);
    platform::TransparentBlt(paint.dc, platform::Rect{x, y, x + width, y + height}, memory,
                             platform::Rect{0, 0, width, height}, kMagenta);
    // A bitmap cannot be deleted while selected into a device context, so the previous one goes
    // back first.
    platform::SelectObject(memory, previous);
    platform::DeleteObject(image);
  }
  platform::DeleteDC(memory);
  platform::EndPaint(window, paint);
}

int MeasureModeIcon(const platform::ResourceModule& module, IconSide side) {
  // The user's image for the first mode stands for all modes; without one, the size is 64 on a
  // dense screen, else 32.
  Hbitmap image = LoadModeImage(module, kFirstMode, IconSources::UserOnly);
  if (image == Hbitmap::None) {
    return DenseScreen() ? kLargeIcon : kSmallIcon;
  }
  platform::BitmapSize size = platform::GetBitmapSize(image);
  platform::DeleteObject(image);
  return side == IconSide::Width ? size.width : size.height;
}

}  // namespace kiv
