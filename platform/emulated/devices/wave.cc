/*
 * Emulates wave output devices that are described in the registry. A device number is a position
 * among the subkeys of the wave devices key, and opening a device or using its volume first looks
 * up that subkey. The registry supplies the starting volume and the disabled mark, while a volume
 * set by a program is kept apart in the device's meta values. No sound is produced here; the
 * journal shows what was asked.
 */
#include "platform/wave.h"

#include <string>

#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"
#include "platform/registry.h"

namespace platform {

namespace {

using emulated::Hex;

constexpr const char* kService = "audio";

// Turns a device number into its driver's key in two steps, from position to name and from name to
// key. Gives nothing if either step fails, which callers take as no such device.
std::optional<RegKey> DriverKey(uint32_t device) {
  std::optional<RegKey> devices = RegKey::Open(Hive::LocalMachine, kWaveDevicesKey);
  std::optional<std::u16string> name = devices ? devices->EnumSubKey(device) : std::nullopt;
  if (!name) {
    return std::nullopt;
  }
  return RegKey::Open(Hive::LocalMachine, std::u16string(kWaveDevicesKey) + u"\\" + *name);
}

std::string VolumeState(uint32_t device) {
  return "state.wave." + std::to_string(device) + ".volume";
}

// What a PCM driver checks before it accepts a stream.
bool IsPlayablePcm(const WaveFormat& format) {
  const bool shape = format.formatTag == WAVE_FORMAT_PCM &&
                     (format.channels == 1 || format.channels == 2) &&
                     (format.bitsPerSample == 8 || format.bitsPerSample == 16);
  // The derived sizes must agree with the shape. For 16-bit stereo at 44100 samples, a block is 2
  // * 16 / 8 = 4 bytes and a second is 44100 * 4 = 176400 bytes.
  return shape && format.samplesPerSec > 0 &&
         format.blockAlign == format.channels * format.bitsPerSample / 8 &&
         format.avgBytesPerSec == format.samplesPerSec * format.blockAlign;
}

}  // namespace

uint32_t WaveOutGetNumDevs() {
  Journal(kService, "waveOutGetNumDevs");
  std::optional<RegKey> devices = RegKey::Open(Hive::LocalMachine, kWaveDevicesKey);
  return devices ? devices->SubKeyCount() : 0;
}

std::optional<WaveOut> WaveOut::Open(uint32_t device, const WaveFormat& format) {
  Journal(kService,
          "waveOutOpen " + std::to_string(device) + " " + std::to_string(format.formatTag) + " " +
              std::to_string(format.channels) + " " + std::to_string(format.samplesPerSec) + " " +
              std::to_string(format.avgBytesPerSec) + " " + std::to_string(format.blockAlign) +
              " " + std::to_string(format.bitsPerSample) + " " + std::to_string(format.extraSize));
  std::optional<RegKey> driver = DriverKey(device);
  // The missing driver is tested first because the next test reads from its key. A driver without
  // a Disabled value counts as enabled.
  if (!driver || driver->QueryDword(u"Disabled").value_or(0) != 0 || !IsPlayablePcm(format)) {
    return std::nullopt;
  }
  return WaveOut(device);
}

WaveOut::~WaveOut() {
  // Only an object that still holds the device open journals the close.
  if (m_open) {
    Journal(kService, "waveOutClose " + std::to_string(m_device));
  }
}

bool WaveOutSetVolume(uint32_t device, uint32_t volume) {
  Journal(kService, "waveOutSetVolume " + std::to_string(device) + " " + Hex(volume));
  // The lookup comes first so that no volume is stored for a device that does not exist.
  return DriverKey(device) && emulated::WriteMetaNumber(VolumeState(device), volume);
}

std::optional<uint32_t> WaveOutGetVolume(uint32_t device) {
  std::optional<RegKey> driver = DriverKey(device);
  if (!driver) {
    return std::nullopt;
  }
  // Used only until a volume has been set; the registry value itself is not changed. The 64-bit
  // type keeps 0xFFFFFFFF positive.
  const int64_t initial = driver->QueryDword(u"Volume").value_or(0xFFFFFFFF);
  return static_cast<uint32_t>(emulated::ReadMetaNumber(VolumeState(device), initial));
}

}  // namespace platform
