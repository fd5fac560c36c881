// Stream device drivers ("WAV1:", ...): opened by name like files and driven
// with control codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t GENERIC_READ = 0x80000000;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000;
inline constexpr uint32_t OPEN_EXISTING = 3;

// An open device; closed on destruction.
class DeviceHandle {
 public:
  explicit DeviceHandle(std::u16string name) : m_name(std::move(name)) {}
  DeviceHandle(DeviceHandle&&) noexcept = default;
  DeviceHandle& operator=(DeviceHandle&&) noexcept = default;
  ~DeviceHandle();

  const std::u16string& name() const { return m_name; }

 private:
  std::u16string m_name;
};

// None when the device does not exist (or the access is refused).
std::optional<DeviceHandle> CreateFile(std::u16string_view name, uint32_t access,
                                       uint32_t shareMode, uint32_t creation);

// Sends a control code with its input block; the driver fills the output.
// False when the driver does not know the code.
bool DeviceIoControl(DeviceHandle& device, uint32_t code, std::span<const uint8_t> input,
                     std::span<uint8_t> output);

}  // namespace platform
