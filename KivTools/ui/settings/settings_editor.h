// The full-screen editor of a mode's settings.
#pragma once

namespace kiv {

// Shows the settings editor and returns when it has closed.
void RunSettingsEditor();

}  // namespace kiv
