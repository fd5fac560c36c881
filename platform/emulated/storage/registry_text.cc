/*
 * Turns registry hives, types and values into text, and reads part of that text back. ValueText
 * picks a form by type and passes the bytes to DwordOf, StringOf or HexBytes; ParseHexBytes undoes
 * HexBytes. The functions share no state, and a failed parse gives an empty optional.
 */
#include "platform/emulated/storage/registry_text.h"

#include <cstdio>

#include "platform/text.h"

namespace platform::emulated {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string_view HiveName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKCU" : "HKLM";
}

std::optional<Hive> ParseHive(std::string_view name) {
  if (name == "HKCU" || name == "HKEY_CURRENT_USER") {
    return Hive::CurrentUser;
  }
  if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") {
    return Hive::LocalMachine;
  }
  return std::nullopt;
}

std::string TypeName(RegType type) {
  switch (type) {
    case RegType::None:
      return "REG_NONE";
    case RegType::Sz:
      return "REG_SZ";
    case RegType::Binary:
      return "REG_BINARY";
    case RegType::Dword:
      return "REG_DWORD";
  }
  return "REG_" + std::to_string(static_cast<uint32_t>(type));
}

// Accepts only the three names tried here, so REG_NONE and the numbered names that TypeName can
// produce give no type.
std::optional<RegType> ParseTypeName(std::string_view name) {
  for (RegType type : {RegType::Sz, RegType::Binary, RegType::Dword}) {
    if (name == TypeName(type)) {
      return type;
    }
  }
  return std::nullopt;
}

std::u16string ValueText(const RegValue& value) {
  // A DWORD that is not four bytes long falls through to the hex form, which shows the bytes as
  // stored.
  if (value.type == RegType::Dword && value.data.size() == 4) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", DwordOf(value.data));
    return platform::Ascii(text);
  }
  if (value.type == RegType::Sz) {
    return StringOf(value.data);
  }
  return platform::Ascii(HexBytes(value.data));
}

uint32_t DwordOf(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  // The lowest byte comes first: 44 33 22 11 gives 0x11223344. Bytes after the fourth are ignored,
  // and missing ones count as zero.
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) {
    value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  }
  return value;
}

std::u16string StringOf(std::span<const uint8_t> bytes) {
  std::u16string text;
  // Testing i + 1 drops an odd last byte instead of reading past the end.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) {
      break;
    }
    text += c;
  }
  return text;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text) {
  // Empty text passes this test and gives an empty vector, which is not a failure.
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace platform::emulated
