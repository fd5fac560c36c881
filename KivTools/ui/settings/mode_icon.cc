/*
 * Draws a mode's picture in two steps: LoadModeImage finds a bitmap, then DrawModeImage copies it
 * through a memory context that lives for one call. Nothing is cached, so each paint loads the
 * image again and releases it.
 */
#include "KivTools/ui/settings/mode_icon.h"

#include <cstdlib>

#include "KivTools/resources/images.h"
#include "KivTools/resources/resources.h"
#include "KivTools/ui/dialog_conventions.h"
#include "common/install_folder.h"
#include "common/text.h"

namespace kiv::settings {

namespace {

constexpr platform::ColorRef kMagenta = 0xFF00FF;
constexpr int kDenseScreen = 192;

platform::Hbitmap LoadModeImage(int mode) {
  const std::u16string folder = GetInstallFolder();
  // The order decides when several files exist: 3.bmp wins over 3.png.
  for (std::u16string_view extension : {u"bmp", u"gif", u"jpg", u"png"}) {
    platform::Hbitmap image =
        platform::SHLoadImageFile(Format(u"%s\\KivIcons\\%d.%s", {folder, mode, extension}));
    if (image != platform::Hbitmap::None) {
      return image;
    }
  }
  // Built-in images are numbered in a row from mode 1, so mode 3 is first + 2.
  const int first =
      ProcessDpiScale().horizontal < kDenseScreen ? kFirstSmallModeImage : kFirstLargeModeImage;
  return platform::SHLoadImageResource(ProgramModule(), first + mode - 1);
}

}  // namespace

void DrawModeImage(platform::Hdc dc, int mode, int x, int y) {
  platform::Hdc memory = platform::CreateCompatibleDC(dc);
  platform::Hbitmap image = LoadModeImage(mode);
  platform::Hbitmap previous = platform::SelectObject(memory, image);
  const platform::BitmapSize size = platform::GetBitmapSize(image);
  const int height = std::abs(size.height);
  platform::TransparentBlt(dc, platform::Rect{x, y, x + size.width, y + height}, memory,
                           platform::Rect{0, 0, size.width, height}, kMagenta);
  // GDI can't delete a bitmap that is still selected into a context, so the old one goes back
  // first.
  platform::SelectObject(memory, previous);
  platform::DeleteDC(memory);
  if (image != platform::Hbitmap::None) {
    platform::DeleteObject(image);
  }
}

}  // namespace kiv::settings
