// The sound-related values of a mode: system, ringer and in-call volumes,
// ring script and tone, automatic pick-up and the system sound switches.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/tapi.h"

namespace kiv {

// The registry key of the ring sound category and its "InitVol".
inline constexpr std::u16string_view kRingCategoryKey = u"\\ControlPanel\\SoundCategories\\Ring";

// Levels 0..5; any other level gives 0.
uint32_t VolumeLevelToStereo(int level);
uint16_t VolumeLevelToMono(int level);
// Never silent: level 0 gives 0x1111.
uint16_t VolumeLevelToSpeaker(int level);

// Whether the device's OEM text, lower-cased, contains model (lower case).
bool OemInfoContains(std::u16string_view model);

// 0, or -1 when the registry write failed (the wave device is then not set).
int SetSystemVolume(int level);
// stereo: a VolumeLevelToStereo value. 0, or -1 on a failed registry write.
int SetRingerVolume(uint32_t stereo);
// volume: a VolumeLevelToSpeaker value. Always 0.
int SetSpeakerVolume(uint16_t volume);

// The index of the last phone device whose name equals name, or -1.
int FindCellularPhoneDevice(const platform::PhoneApp& app, uint32_t count, uint32_t lowVersion,
                            uint32_t highVersion, std::u16string_view name);

// 0, or -1 on a failed registry write.
int SetRingScript(std::u16string_view script);
// An empty tone changes nothing. 0, or -1 on a failed registry write.
int SetRingTone(std::u16string_view tone);
// on: 0 off, anything else on. Always 0.
int SetAutoPickUp(int on, int rings);
// Writes the switches and asks the audio system to reload. Always 0.
int SetSoundMask(int mask);

}  // namespace kiv
