// Helpers for the tests of the mode setters on an emulated device.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv::test {

// Takes a key out of the registry (the platform offers programs no way to),
// as on a device whose maker left it out.
inline void RemoveRegistryKey(platform::Hive hive, std::initializer_list<std::string_view> path) {
  std::u16string joined;
  for (std::string_view part : path) {
    joined += u'\\' + std::u16string(part.begin(), part.end());
  }
  TestDevice::RemoveRegistryKey(hive, joined);
}

inline std::optional<uint32_t> Dword(platform::Hive hive, std::u16string_view key,
                                     std::u16string_view name) {
  return platform::RegReadDword(hive, key, name);
}

inline std::optional<std::u16string> String(std::u16string_view key, std::u16string_view name) {
  std::optional<platform::RegKey> opened = platform::RegKey::Open(platform::Hive::CurrentUser, key);
  return opened ? opened->QueryString(name) : std::nullopt;
}

inline int64_t DeviceState(std::string_view name) {
  return TestDevice::StateNumber(name);
}

// The journal lines that start with one of the prefixes, in order.
inline std::vector<std::string> LinesStartingWith(
    const std::vector<std::string>& lines, std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    for (std::string_view prefix : prefixes) {
      if (line.starts_with(prefix)) {
        kept.push_back(line);
        break;
      }
    }
  }
  return kept;
}

}  // namespace kiv::test
