// The telephony API's line interface, as far as the radio's equipment state
// goes: initialise, negotiate the version, open a line, read its equipment
// state, close, shut down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr uint32_t LINECALLPRIVILEGE_OWNER = 4;
inline constexpr uint32_t LINEMEDIAMODE_INTERACTIVEVOICE = 4;
inline constexpr uint32_t LINEEQUIPSTATE_MINIMUM = 1;
inline constexpr uint32_t LINEEQUIPSTATE_FULL = 5;
inline constexpr uint32_t LINERADIOSUPPORT_OFF = 1;
inline constexpr uint32_t LINERADIOSUPPORT_ON = 2;

// (device, message, instance, param1, param2, param3)
using LineCallback =
    std::function<void(uint32_t, uint32_t, uint64_t, uint64_t, uint64_t, uint64_t)>;

// lineInitializeEx for an application; lineShutdown on destruction.
class LineApp {
 public:
  static std::optional<LineApp> Initialize(std::u16string_view appName, LineCallback callback);
  LineApp(LineApp&& other) noexcept : m_open(other.m_open), m_devices(other.m_devices) {
    other.m_open = false;
  }
  LineApp& operator=(LineApp&&) = delete;
  ~LineApp();

  uint32_t DeviceCount() const { return m_devices; }
  // lineNegotiateAPIVersion: the version agreed on, none outside the range.
  std::optional<uint32_t> NegotiateApiVersion(uint32_t device, uint32_t low, uint32_t high) const;

 private:
  explicit LineApp(uint32_t devices) : m_devices(devices) {}
  bool m_open = true;
  uint32_t m_devices = 0;
};

struct LineEquipmentState {
  uint32_t equipmentState = 0;
  uint32_t radioSupport = 0;
};

// lineOpen of a line device; lineClose on destruction.
class Line {
 public:
  static std::optional<Line> Open(const LineApp& app, uint32_t device, uint32_t apiVersion,
                                  uint32_t privileges, uint32_t mediaModes);
  Line(Line&& other) noexcept : m_open(other.m_open) { other.m_open = false; }
  Line& operator=(Line&&) = delete;
  ~Line();

  // lineGetEquipmentState.
  std::optional<LineEquipmentState> GetEquipmentState() const;

 private:
  Line() = default;
  bool m_open = true;
};

}  // namespace platform
