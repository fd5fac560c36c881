// The telephony API's phone interface: initialise, negotiate versions, read a
// phone device's capabilities, open it, set its hook-switch volume, close,
// shut down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t PHONEINITIALIZEEXOPTION_USEEVENT = 2;
inline constexpr uint32_t PHONEPRIVILEGE_MONITOR = 1;
inline constexpr uint32_t PHONEPRIVILEGE_OWNER = 2;
inline constexpr uint32_t PHONEHOOKSWITCHDEV_HANDSET = 1;
inline constexpr uint32_t PHONEHOOKSWITCHDEV_SPEAKER = 2;
inline constexpr uint32_t PHONEHOOKSWITCHDEV_HEADSET = 4;

// The emulated service provider: one subkey per phone device under this
// HKEY_LOCAL_MACHINE key, in device-index order.
inline constexpr std::u16string_view kPhoneDevicesKey = u"\\Drivers\\Phones";

// What phoneGetDevCaps fills into a record of the given total size.
struct PhoneCaps {
  uint32_t neededSize = 0;
  uint32_t usedSize = 0;
  // Empty unless the record was large enough to hold it.
  std::u16string phoneName;
};

// phoneInitializeEx without a callback; phoneShutdown on destruction.
class PhoneApp {
 public:
  // requestedVersion is the highest API version the application knows.
  static std::optional<PhoneApp> Initialize(std::u16string_view appName, uint32_t requestedVersion,
                                            uint32_t options);
  PhoneApp(PhoneApp&& other) noexcept
      : m_devices(other.m_devices), m_apiVersion(other.m_apiVersion), m_open(other.m_open) {
    other.m_open = false;
  }
  PhoneApp& operator=(PhoneApp&&) = delete;
  ~PhoneApp();

  uint32_t DeviceCount() const { return m_devices; }
  uint32_t ApiVersion() const { return m_apiVersion; }

  // phoneNegotiateAPIVersion: the version agreed on, none when the device
  // supports nothing in the range.
  std::optional<uint32_t> NegotiateApiVersion(uint32_t device, uint32_t low, uint32_t high) const;
  // phoneNegotiateExtVersion.
  std::optional<uint32_t> NegotiateExtVersion(uint32_t device, uint32_t apiVersion, uint32_t low,
                                              uint32_t high) const;
  // phoneGetDevCaps into a record of totalSize bytes; none when the device
  // does not exist or the record cannot hold the fixed part.
  std::optional<PhoneCaps> GetDevCaps(uint32_t device, uint32_t apiVersion, uint32_t extVersion,
                                      uint32_t totalSize) const;

 private:
  PhoneApp(uint32_t devices, uint32_t apiVersion) : m_devices(devices), m_apiVersion(apiVersion) {}
  uint32_t m_devices;
  uint32_t m_apiVersion;
  bool m_open = true;
};

// phoneOpen of a phone device; phoneClose on destruction.
class Phone {
 public:
  static std::optional<Phone> Open(const PhoneApp& app, uint32_t device, uint32_t apiVersion,
                                   uint32_t extVersion, uint32_t callbackInstance,
                                   uint32_t privilege);
  Phone(Phone&& other) noexcept : m_device(other.m_device), m_open(other.m_open) {
    other.m_open = false;
  }
  Phone& operator=(Phone&&) = delete;
  ~Phone();

  // phoneSetVolume / phoneGetVolume of one hook-switch device (0 .. 0xFFFF).
  bool SetVolume(uint32_t hookSwitchDevice, uint32_t volume) const;
  std::optional<uint32_t> GetVolume(uint32_t hookSwitchDevice) const;

  uint32_t device() const { return m_device; }

 private:
  explicit Phone(uint32_t device) : m_device(device) {}
  uint32_t m_device;
  bool m_open = true;
};

}  // namespace platform
