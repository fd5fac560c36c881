// The mode's picture beside the editor's mode list: the user's image in
// KivIcons, else the built-in one for the screen's density.
#pragma once

#include "platform/gdi.h"

namespace kiv::settings {

// Draws it into a painting context at x, y with magenta left out.
void DrawModeImage(platform::Hdc dc, int mode, int x, int y);

}  // namespace kiv::settings
