// The audio system's request to reload its settings from the registry.
#pragma once

namespace platform {

// AudioUpdateFromRegistry: volumes and sound switches take their new
// registry values.
void AudioUpdateFromRegistry();

}  // namespace platform
