/*
 * Emulates the radio library on top of the registry and the device's store. The registry lists the
 * radios with their types and initial states, while a changed state goes to the store and
 * overrides the initial one from then on. Calls are journaled before their arguments or results
 * are checked, so failed ones leave a line too.
 */
#include "platform/wireless.h"

#include <string>

#include "platform/codepage.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/file.h"
#include "platform/journal.h"
#include "platform/registry.h"

namespace platform {

namespace {

using emulated::JournalWord;

constexpr const char* kService = "wireless";

// Reading and changing a state both build the key here; they must agree or a change would not show
// up in the next list.
std::string MetaName(std::u16string_view device) {
  return "state.wireless." + WideToMultiByte(device);
}

// A subkey without a Type is no radio and yields nothing. A missing State counts as 0. With State
// 1 in the registry and 0 written by ChangeRadioState, the result is 0.
std::optional<RadioDevice> ReadDevice(const RegKey& devices, std::u16string_view name) {
  std::optional<RegKey> key =
      RegKey::Open(Hive::LocalMachine, devices.path() + u"\\" + std::u16string(name));
  std::optional<uint32_t> type = key ? key->QueryDword(u"Type") : std::nullopt;
  if (!type) {
    return std::nullopt;
  }
  int64_t initial = key->QueryDword(u"State").value_or(0);
  auto state = static_cast<uint32_t>(emulated::ReadMetaNumber(MetaName(name), initial));
  return RadioDevice{std::u16string(name), static_cast<RadioDeviceType>(*type), state};
}

}  // namespace

std::optional<WirelessLibrary> WirelessLibrary::Load() {
  Journal(kService, "LoadLibrary ossvcs.dll");
  if (!GetFileAttributes(kWirelessLibraryPath)) {
    return std::nullopt;
  }
  return WirelessLibrary();
}

WirelessLibrary::~WirelessLibrary() {
  if (m_loaded) {
    Journal(kService, "FreeLibrary ossvcs.dll");
  }
}

// The flags are only journaled and filter nothing. Without the registry key the list is empty, not
// absent.
std::optional<std::vector<RadioDevice>> WirelessLibrary::GetWirelessDevices(uint32_t flags) const {
  Journal(kService, "GetWirelessDevices " + std::to_string(flags));
  std::vector<RadioDevice> devices;
  std::optional<RegKey> key = RegKey::Open(Hive::LocalMachine, kRadioDevicesKey);
  for (uint32_t i = 0; key && i < key->SubKeyCount(); ++i) {
    std::optional<std::u16string> name = key->EnumSubKey(i);
    if (std::optional<RadioDevice> device = name ? ReadDevice(*key, *name) : std::nullopt) {
      devices.push_back(std::move(*device));
    }
  }
  return devices;
}

// Accepts state 0 or 1 and returns 0 once it is stored, or -1 when the state is out of range or
// the write fails. The save argument is only journaled.
int WirelessLibrary::ChangeRadioState(const RadioDevice& device, uint32_t state,
                                      uint32_t save) const {
  Journal(kService, "ChangeRadioState " + JournalWord(device.name) + " " + std::to_string(state) +
                        " " + std::to_string(save));
  if (state > 1) {
    return -1;
  }
  return emulated::WriteMetaNumber(MetaName(device.name), state) ? 0 : -1;
}

void WirelessLibrary::FreeDeviceList(std::vector<RadioDevice>& devices) const {
  Journal(kService, "FreeDeviceList");
  devices.clear();
}

}  // namespace platform
