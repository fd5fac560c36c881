// Registry values as text, the way the journal and kivdevice show them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform::emulated {

// "HKCU" or "HKLM".
std::string_view HiveName(Hive hive);
std::optional<Hive> ParseHive(std::string_view name);

// "REG_DWORD", "REG_SZ", "REG_BINARY" (others "REG_NONE" or "REG_<number>").
std::string TypeName(RegType type);
std::optional<RegType> ParseTypeName(std::string_view name);

// DWORD "0x%08X"; REG_SZ its text up to the terminator; anything else its
// bytes in lower-case hex without spaces.
std::u16string ValueText(const RegValue& value);

uint32_t DwordOf(std::span<const uint8_t> bytes);
// UTF-16LE up to the first zero character.
std::u16string StringOf(std::span<const uint8_t> bytes);
std::string HexBytes(std::span<const uint8_t> bytes);
// Pairs of hex digits; none for an odd count or a non-hex character.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);

}  // namespace platform::emulated
