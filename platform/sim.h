// The SIM manager: a handle to the SIM, and the PIN entry that unlocks it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class SimResult {
  Ok,
  Failed,             // no SIM manager on the device, or a closed handle
  BadParameter,       // a malformed PIN
  IncorrectPassword,  // costs one of the SIM's attempts
  Blocked,            // no attempts left: only the PUK helps
  NotLocked,          // the SIM does not ask for a PIN now
};

// An open SIM manager handle; SimDeinitialize ends it, and so does
// destruction.
class SimHandle {
 public:
  SimHandle(SimHandle&& other) noexcept : m_open(other.m_open) { other.m_open = false; }
  SimHandle& operator=(SimHandle&&) = delete;
  ~SimHandle();

 private:
  friend std::optional<SimHandle> SimInitialize(uint32_t);
  friend SimResult SimDeinitialize(SimHandle&);
  friend SimResult SimUnlockPhone(SimHandle&, std::u16string_view, std::u16string_view);
  SimHandle() = default;
  bool m_open = true;
};

// flags 0: no notifications.
std::optional<SimHandle> SimInitialize(uint32_t flags);
// Enters the PIN (a new PIN would go with a PUK, which the emulated SIM does
// not offer). A malformed PIN
// (not 4 to 8 digits) is refused without costing an attempt.
SimResult SimUnlockPhone(SimHandle& handle, std::u16string_view pin, std::u16string_view newPin);
SimResult SimDeinitialize(SimHandle& handle);

}  // namespace platform
