/*
 * Builds a single resource module in memory, from empty dialog templates and pictures drawn by
 * code, and hands out the same instance to each caller. The first call of ProgramModule does all
 * the drawing and encoding; later calls only return the finished module.
 */
#include "KivTools/resources/resources.h"

#include "KivTools/rules/mode_images.h"
#include "common/mode_windows.h"

namespace kiv {

namespace {

platform::DialogTemplate EmptyDialog(std::u16string_view caption, int width, int height,
                                     uint32_t style) {
  platform::DialogTemplate dialog;
  dialog.caption = std::u16string(caption);
  dialog.cx = width;
  dialog.cy = height;
  dialog.style = style;
  return dialog;
}

platform::ResourceModule MakeModule() {
  platform::ResourceModule module;
  module.dialogs[kBackgroundDialog] = EmptyDialog(kBackgroundWindowTitle, 77, 37, 0x80C00048);
  module.dialogs[kToolsDialog] = EmptyDialog(kToolsWindowTitle, 100, 74, 0x80C00048);
  module.dialogs[kMenuDialog] = EmptyDialog(kMenuWindowTitle, 85, 37, 0x80C000C8);
  module.dialogs[kGraphDialog] = EmptyDialog(kGraphWindowTitle, 85, 37, 0x80C000C8);
  for (int mode = 1; mode <= 7; ++mode) {
    // Mode 1 takes ids 117 and 124 and mode 7 takes 123 and 130, so the two ranges meet without
    // overlapping.
    module.images[kFirstSmallModeImage + mode - 1] = ModeImagePng(mode, 32);
    module.images[kFirstLargeModeImage + mode - 1] = ModeImagePng(mode, 64);
  }
  module.images[kTreeImages] = TreeImagesBmp();
  return module;
}

}  // namespace

const platform::ResourceModule& ProgramModule() {
  static const platform::ResourceModule module = MakeModule();
  return module;
}

}  // namespace kiv
