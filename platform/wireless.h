// The radio-device service library ("ossvcs.dll"): the radio devices of the
// phone with their types, and the change of a device's radio state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RadioDeviceType : uint32_t { Managed = 1, Phone = 2, Bluetooth = 3 };

struct RadioDevice {
  std::u16string name;
  RadioDeviceType type = RadioDeviceType::Managed;
  uint32_t state = 0;  // 0 off, 1 on
};

// The library loaded by name; unloaded on destruction. Devices without it
// cannot list or switch radios.
class WirelessLibrary {
 public:
  static std::optional<WirelessLibrary> Load();
  WirelessLibrary(WirelessLibrary&& other) noexcept : m_loaded(other.m_loaded) {
    other.m_loaded = false;
  }
  WirelessLibrary& operator=(WirelessLibrary&&) = delete;
  ~WirelessLibrary();

  // Ordinal 276: the list of radio devices, none when it fails.
  std::optional<std::vector<RadioDevice>> GetWirelessDevices(uint32_t flags) const;
  // Ordinal 273: sets one device's radio state; 0 on success.
  int ChangeRadioState(const RadioDevice& device, uint32_t state, uint32_t save) const;
  // Ordinal 280: releases a list from GetWirelessDevices.
  void FreeDeviceList(std::vector<RadioDevice>& devices) const;

 private:
  WirelessLibrary() = default;
  bool m_loaded = true;
};

// Where the device declares its radio devices: one subkey of HKLM per
// device, named as the device, with a DWORD "Type" (RadioDeviceType) and an
// optional DWORD "State" it starts in.
inline constexpr std::u16string_view kRadioDevicesKey = u"\\Drivers\\Radios";
inline constexpr std::u16string_view kWirelessLibraryPath = u"\\Windows\\ossvcs.dll";

}  // namespace platform
