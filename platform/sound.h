// The sound player.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr uint32_t SND_SYNC = 0x0;
inline constexpr uint32_t SND_ASYNC = 0x1;
inline constexpr uint32_t SND_NODEFAULT = 0x2;
inline constexpr uint32_t SND_FILENAME = 0x20000;

// Plays a sound file (no resource module); with SND_ASYNC it returns at
// once. False when the sound cannot be played.
bool PlaySound(std::u16string_view sound, uint32_t flags);

}  // namespace platform
