/*
 * Journals a request to reload the audio settings and counts it in a meta number that starts from
 * 0.
 */
#include "platform/audio.h"

#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

constexpr const char* kReloads = "state.audio.reloads";

}  // namespace

void AudioUpdateFromRegistry() {
  Journal("audio", "AudioUpdateFromRegistry");
  emulated::WriteMetaNumber(kReloads, emulated::ReadMetaNumber(kReloads, 0) + 1);
}

}  // namespace platform
