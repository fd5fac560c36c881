// Stand-ins for the windows that are written elsewhere, so that the tools
// window links; they open nothing.
#include "KivTools/ui/settings/settings_editor.h"

namespace kiv {

void RunSettingsEditor() {}

}  // namespace kiv
