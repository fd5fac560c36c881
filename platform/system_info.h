// System parameter queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

inline constexpr uint32_t SPI_GETOEMINFO = 0x102;

// SystemParametersInfo for a text parameter into a buffer of bufferChars
// characters: none for an unknown action or a text (with its terminating
// zero) that does not fit.
std::optional<std::u16string> SystemParametersInfoText(uint32_t action, size_t bufferChars);

}  // namespace platform
