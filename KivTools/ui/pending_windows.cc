// Stand-ins for the windows that are written elsewhere, so that the tools
// window links; they open nothing.
#include "KivTools/ui/mode_manager.h"
#include "KivTools/ui/settings/settings_editor.h"

namespace kiv {

void RunModeManager() {}

void RunSettingsEditor() {}

}  // namespace kiv
