// Conversion between the 8-bit text on disk and UTF-16 in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Each valid UTF-8 sequence is decoded as UTF-8; each byte that is not part
// of one is read as Windows-1252 (files copied from a phone).
std::u16string MultiByteToWide(std::span<const uint8_t> bytes);
std::u16string MultiByteToWide(std::string_view bytes);

// UTF-8, the code page every file is written in.
std::string WideToMultiByte(std::u16string_view text);

// LF to CR LF, as a text-mode stream writes it.
std::string ToDiskText(std::u16string_view text);

}  // namespace platform
