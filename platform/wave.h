// Wave output devices: count them, open one with a format, set a device's
// volume by its index, close.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The emulated drivers: one subkey per wave output device under this
// HKEY_LOCAL_MACHINE key, in device-index order.
inline constexpr std::u16string_view kWaveDevicesKey = u"\\Drivers\\WaveOut";

struct WaveFormat {
  uint16_t formatTag = WAVE_FORMAT_PCM;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 8000;
  uint32_t avgBytesPerSec = 8000;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 8;
  uint16_t extraSize = 0;
};

uint32_t WaveOutGetNumDevs();

// waveOutOpen for output without a callback; waveOutClose on destruction.
class WaveOut {
 public:
  // None when the device does not exist, its driver refuses to open or the
  // format is not one it can play.
  static std::optional<WaveOut> Open(uint32_t device, const WaveFormat& format);
  WaveOut(WaveOut&& other) noexcept : m_device(other.m_device), m_open(other.m_open) {
    other.m_open = false;
  }
  WaveOut& operator=(WaveOut&&) = delete;
  ~WaveOut();

  uint32_t device() const { return m_device; }

 private:
  explicit WaveOut(uint32_t device) : m_device(device) {}
  uint32_t m_device;
  bool m_open = true;
};

// waveOutSetVolume addressed by device index: left channel in the low 16
// bits, right in the high 16 bits. False for a device that does not exist.
bool WaveOutSetVolume(uint32_t device, uint32_t volume);
// waveOutGetVolume; none for a device that does not exist.
std::optional<uint32_t> WaveOutGetVolume(uint32_t device);

}  // namespace platform
