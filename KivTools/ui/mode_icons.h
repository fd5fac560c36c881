// The picture of a mode: the user's own image in KivIcons (bmp, gif, jpg,
// png, in that order), else the built-in image for the screen's density.
#pragma once

#include "platform/gdi.h"
#include "platform/resource.h"

namespace kiv {

enum class IconSources { UserOnly, UserAndBuiltIn };

// The first source that loads as an image; None when none does (a file
// that is cut short or no image at all counts as not loading).
platform::Hbitmap LoadModeImage(const platform::ResourceModule& module, int mode,
                                IconSources sources);

// Paints the mode's image into the window, with magenta transparent, at
// x, y (0 stands for 10 times the layout scale). Called for the window's
// paint message: it begins and ends the painting itself.
void DrawModeIcon(platform::Hwnd window, const platform::ResourceModule& module, int mode, int x,
                  int y);

enum class IconSide { Width, Height };
// The size of mode 1's own image, else that of the built-in images.
int MeasureModeIcon(const platform::ResourceModule& module, IconSide side);

}  // namespace kiv
