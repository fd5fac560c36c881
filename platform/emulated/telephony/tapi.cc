/*
 * Emulates the phone part of the telephony API on top of the registry and the device's stored
 * values. Installed phones are subkeys of one registry key, and a device number is a position in
 * their enumeration, looked up again whenever a phone's record is needed. An app answers version
 * and capability queries; a phone opened through it keeps its volumes under a key per device and
 * hook switch device. Requests other than reading a volume are journaled before they are checked,
 * so refused ones are recorded as well.
 */
#include "platform/tapi.h"

#include <algorithm>
#include <string>

#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"
#include "platform/registry.h"

namespace platform {

namespace {

using emulated::Hex;

constexpr const char* kService = "telephony";
constexpr uint32_t kLowestApiVersion = 0x00010004;
constexpr uint32_t kDefaultApiVersion = 0x00020000;
constexpr uint32_t kDefaultExtVersion = 0x00010000;
// The fixed part of the capability record; the texts follow it.
constexpr uint32_t kFixedCapsSize = 184;
constexpr std::u16string_view kProviderInfo = u"Kivanta Emulated Phone Provider";

struct PhoneDevice {
  std::u16string name;
  uint32_t highestApiVersion = kDefaultApiVersion;
  uint32_t extVersion = kDefaultExtVersion;
};

std::optional<PhoneDevice> ReadDevice(uint32_t device) {
  std::optional<RegKey> devices = RegKey::Open(Hive::LocalMachine, kPhoneDevicesKey);
  // Each lookup runs only if the one before it gave a value, so a missing phones key and a missing
  // subkey both end as no device.
  std::optional<std::u16string> subKey = devices ? devices->EnumSubKey(device) : std::nullopt;
  std::optional<RegKey> key =
      subKey ? RegKey::Open(Hive::LocalMachine, std::u16string(kPhoneDevicesKey) + u"\\" + *subKey)
             : std::nullopt;
  if (!key) {
    return std::nullopt;
  }
  // A phone whose key lacks these values still counts as installed, with an empty name and the
  // default versions.
  return PhoneDevice{key->QueryString(u"Name").value_or(u""),
                     key->QueryDword(u"ApiVersion").value_or(kDefaultApiVersion),
                     key->QueryDword(u"ExtVersion").value_or(kDefaultExtVersion)};
}

uint32_t InstalledDevices() {
  std::optional<RegKey> devices = RegKey::Open(Hive::LocalMachine, kPhoneDevicesKey);
  return devices ? devices->SubKeyCount() : 0;
}

// The handset (1) of phone 1 gives "state.phone.1.volume.1", so phones and their hook switch
// devices don't share a volume.
std::string VolumeState(uint32_t device, uint32_t hookSwitchDevice) {
  return "state.phone." + std::to_string(device) + ".volume." + std::to_string(hookSwitchDevice);
}

// Compares whole values rather than testing bits, so a combination of devices is refused.
bool IsHookSwitchDevice(uint32_t hookSwitchDevice) {
  return hookSwitchDevice == PHONEHOOKSWITCHDEV_HANDSET ||
         hookSwitchDevice == PHONEHOOKSWITCHDEV_SPEAKER ||
         hookSwitchDevice == PHONEHOOKSWITCHDEV_HEADSET;
}

// Size in bytes of UTF-16 text with its terminator: "Cellular Phone" has 14 characters and takes
// 30.
uint32_t TextBytes(std::u16string_view text) {
  return static_cast<uint32_t>((text.size() + 1) * 2);
}

}  // namespace

std::optional<PhoneApp> PhoneApp::Initialize(std::u16string_view appName, uint32_t requestedVersion,
                                             uint32_t options) {
  Journal(kService, "phoneInitializeEx " + emulated::JournalWord(appName) + " " +
                        Hex(requestedVersion) + " " + std::to_string(options));
  if (requestedVersion < kLowestApiVersion) {
    return std::nullopt;
  }
  // The device count is taken here once, and the version is capped: a request for 3.0 gets 2.0.
  return PhoneApp(InstalledDevices(), std::min(requestedVersion, kDefaultApiVersion));
}

PhoneApp::~PhoneApp() {
  if (m_open) {
    Journal(kService, "phoneShutdown");
  }
}

std::optional<uint32_t> PhoneApp::NegotiateApiVersion(uint32_t device, uint32_t low,
                                                      uint32_t high) const {
  Journal(kService,
          "phoneNegotiateAPIVersion " + std::to_string(device) + " " + Hex(low) + " " + Hex(high));
  std::optional<PhoneDevice> phone = ReadDevice(device);
  // Refuses unless the caller's range and the phone's range overlap; the answer is then the
  // highest version in both. With a phone at 2.0, a range of 1.4 to 3.0 gives 2.0.
  if (!m_open || !phone || low > high || low > phone->highestApiVersion ||
      high < kLowestApiVersion) {
    return std::nullopt;
  }
  return std::min(high, phone->highestApiVersion);
}

std::optional<uint32_t> PhoneApp::NegotiateExtVersion(uint32_t device, uint32_t apiVersion,
                                                      uint32_t low, uint32_t high) const {
  Journal(kService, "phoneNegotiateExtVersion " + std::to_string(device) + " " + Hex(apiVersion) +
                        " " + Hex(low) + " " + Hex(high));
  std::optional<PhoneDevice> phone = ReadDevice(device);
  if (!m_open || !phone || phone->extVersion < low || phone->extVersion > high) {
    return std::nullopt;
  }
  return phone->extVersion;
}

std::optional<PhoneCaps> PhoneApp::GetDevCaps(uint32_t device, uint32_t apiVersion,
                                              uint32_t extVersion, uint32_t totalSize) const {
  Journal(kService, "phoneGetDevCaps " + std::to_string(device) + " " + Hex(apiVersion) + " " +
                        Hex(extVersion) + " " + std::to_string(totalSize));
  std::optional<PhoneDevice> phone = ReadDevice(device);
  if (!m_open || !phone || totalSize < kFixedCapsSize) {
    return std::nullopt;
  }
  PhoneCaps caps;
  // For "Cellular Phone" this is 184 + 64 + 30 = 278 bytes. A caller offering 196 still gets a
  // record, with 184 used and no name, and can call again with the needed size.
  caps.neededSize = kFixedCapsSize + TextBytes(kProviderInfo) + TextBytes(phone->name);
  caps.usedSize = kFixedCapsSize;
  if (totalSize >= caps.neededSize) {
    caps.usedSize = caps.neededSize;
    caps.phoneName = phone->name;
  }
  return caps;
}

std::optional<Phone> Phone::Open(const PhoneApp& app, uint32_t device, uint32_t apiVersion,
                                 uint32_t extVersion, uint32_t callbackInstance,
                                 uint32_t privilege) {
  Journal(kService, "phoneOpen " + std::to_string(device) + " " + Hex(apiVersion) + " " +
                        Hex(extVersion) + " " + std::to_string(callbackInstance) + " " +
                        std::to_string(privilege));
  std::optional<PhoneDevice> phone = ReadDevice(device);
  const bool privileged = privilege == PHONEPRIVILEGE_OWNER || privilege == PHONEPRIVILEGE_MONITOR;
  // The number must lie within the count the app took when it was initialized and also still name
  // a phone in the registry.
  if (device >= app.DeviceCount() || !phone || !privileged ||
      apiVersion > phone->highestApiVersion || apiVersion < kLowestApiVersion) {
    return std::nullopt;
  }
  return Phone(device);
}

Phone::~Phone() {
  if (m_open) {
    Journal(kService, "phoneClose " + std::to_string(m_device));
  }
}

bool Phone::SetVolume(uint32_t hookSwitchDevice, uint32_t volume) const {
  Journal(kService, "phoneSetVolume " + std::to_string(hookSwitchDevice) + " " + Hex(volume));
  if (!IsHookSwitchDevice(hookSwitchDevice) || volume > 0xFFFF) {
    return false;
  }
  return emulated::WriteMetaNumber(VolumeState(m_device, hookSwitchDevice), volume);
}

std::optional<uint32_t> Phone::GetVolume(uint32_t hookSwitchDevice) const {
  if (!IsHookSwitchDevice(hookSwitchDevice)) {
    return std::nullopt;
  }
  // A volume that was never set reads as 0x9999, three fifths of the 0xFFFF maximum.
  return static_cast<uint32_t>(
      emulated::ReadMetaNumber(VolumeState(m_device, hookSwitchDevice), 0x9999));
}

}  // namespace platform
