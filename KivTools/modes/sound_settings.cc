/*
 * Stores sound settings in the current user's registry and, for the system and in-call volumes,
 * also sets the wave or phone device directly. Levels 0 to 5 become device volumes through three
 * tables. SetSystemVolume converts its level itself, while SetRingerVolume and SetSpeakerVolume
 * expect a value converted beforehand. Wave, phone and registry handles are local objects that
 * close when they go out of scope, so early returns need no cleanup.
 */
#include "KivTools/modes/sound_settings.h"

#include <array>
#include <optional>
#include <string>

#include "common/text.h"
#include "platform/audio.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/wave.h"

namespace kiv {

namespace {

using platform::Hive;
using platform::RegKey;

constexpr std::u16string_view kVolumeKey = u"\\ControlPanel\\Volume";
constexpr std::u16string_view kPhoneKey = u"\\ControlPanel\\Phone";
constexpr std::u16string_view kRingToneKey = u"\\ControlPanel\\Sounds\\RingTone0";
constexpr std::u16string_view kAutoPickUpKey = u"\\ControlPanel\\AutoPickUp";

constexpr int kLevels = 6;
// Each level adds a fifth of the full range. The stereo form repeats the 16-bit volume for both
// channels: level 3 is 0x9999 in the low and in the high half.
constexpr std::array<uint32_t, kLevels> kStereo = {0x00000000, 0x33333333, 0x66666666,
                                                   0x99999999, 0xCCCCCCCC, 0xFFFFFFFF};
constexpr std::array<uint16_t, kLevels> kMono = {0x0000, 0x3333, 0x6666, 0x9999, 0xCCCC, 0xFFFF};
constexpr std::array<uint16_t, kLevels> kSpeaker = {0x1111, 0x3333, 0x6666, 0x9999, 0xCCCC, 0xFFFF};

constexpr size_t kOemInfoChars = 255;
constexpr uint32_t kTelephonyVersion = 0x00020000;
constexpr uint32_t kExtensionVersion = 0x00010000;
constexpr uint32_t kFirstCapsSize = 196;
constexpr std::u16string_view kCellularPhone = u"Cellular Phone";

// These devices take the two-channel form for the wave device as well.
constexpr std::u16string_view kStereoWaveModels[] = {u"x500", u"i730", u"m700"};

template <typename T>
T Converted(const std::array<T, kLevels>& table, int level) {
  // The range is checked before the cast; otherwise a level of -1 would become a huge index.
  return level >= 0 && level < kLevels ? table[static_cast<size_t>(level)] : T{0};
}

// Reverses kStereo: 0xCCCCCCCC gives 4. A value that is not in the table gives 0, the same as
// silence.
int RingLevelOf(uint32_t stereo) {
  for (int level = 0; level < kLevels; ++level) {
    if (kStereo[static_cast<size_t>(level)] == stereo) {
      return level;
    }
  }
  return 0;
}

// The first wave output device that accepts the format gets the volume.
void SetFirstWaveDeviceVolume(uint32_t volume) {
  // 8 000 000 samples per second, as the device's own settings applet asks.
  const platform::WaveFormat format{platform::WAVE_FORMAT_PCM, 1, 8'000'000, 8'000'000, 1, 8, 0};
  for (uint32_t device = 0; device < platform::WaveOutGetNumDevs(); ++device) {
    // Opening only proves that the device takes the format. The volume is set by device number
    // while it is open, and returning closes it.
    if (std::optional<platform::WaveOut> wave = platform::WaveOut::Open(device, format)) {
      platform::WaveOutSetVolume(device, volume);
      return;
    }
  }
}

void SetHandsetVolume(uint16_t volume) {
  std::optional<platform::PhoneApp> app = platform::PhoneApp::Initialize(
      u"KivTools", kTelephonyVersion, platform::PHONEINITIALIZEEXOPTION_USEEVENT);
  if (!app) {
    return;
  }
  // The lowest and highest version are the same, so only phones that agree to exactly 2.0 are
  // considered.
  const int device = FindCellularPhoneDevice(*app, app->DeviceCount(), kTelephonyVersion,
                                             kTelephonyVersion, kCellularPhone);
  if (device < 0) {
    return;
  }
  const auto index = static_cast<uint32_t>(device);
  std::optional<platform::Phone> phone =
      platform::Phone::Open(*app, index, app->ApiVersion(), 0, 0, platform::PHONEPRIVILEGE_OWNER);
  // The extension version is negotiated once the phone is open; if either step fails, the volume
  // stays as it was.
  if (!phone ||
      !app->NegotiateExtVersion(index, app->ApiVersion(), kExtensionVersion, kExtensionVersion)) {
    return;
  }
  phone->SetVolume(platform::PHONEHOOKSWITCHDEV_HANDSET, volume);
}

}  // namespace

uint32_t VolumeLevelToStereo(int level) {
  return Converted(kStereo, level);
}

uint16_t VolumeLevelToMono(int level) {
  return Converted(kMono, level);
}

uint16_t VolumeLevelToSpeaker(int level) {
  return Converted(kSpeaker, level);
}

bool OemInfoContains(std::u16string_view model) {
  // If the query fails the text is empty, and no model name is found in it. Only the OEM text is
  // lower-cased, so a model with capitals would not match.
  std::u16string oem =
      platform::SystemParametersInfoText(platform::SPI_GETOEMINFO, kOemInfoChars).value_or(u"");
  return ToLower(oem).find(model) != std::u16string::npos;
}

int SetSystemVolume(int level) {
  bool stereoWave = false;
  for (std::u16string_view model : kStereoWaveModels) {
    if (OemInfoContains(model)) {
      stereoWave = true;
      break;
    }
  }
  // The mono form widens to 32 bits with an empty high half: level 3 gives 0x00009999, against
  // 0x99999999 on the stereo models.
  const uint32_t waveVolume = stereoWave ? VolumeLevelToStereo(level) : VolumeLevelToMono(level);
  // A missing key is not an error: the registry step is skipped and the wave device is still set.
  if (std::optional<RegKey> key = RegKey::Open(Hive::CurrentUser, kVolumeKey)) {
    if (!key->SetDword(u"Volume", VolumeLevelToStereo(level))) {
      return -1;
    }
  }
  SetFirstWaveDeviceVolume(waveVolume);
  return 0;
}

int SetRingerVolume(uint32_t stereo) {
  // "Ringer" goes first, and if it fails "InitVol" keeps its old value.
  if (!platform::RegWriteDword(Hive::CurrentUser, kVolumeKey, u"Ringer", stereo)) {
    return -1;
  }
  const auto level = static_cast<uint32_t>(RingLevelOf(stereo));
  return platform::RegWriteDword(Hive::CurrentUser, kRingCategoryKey, u"InitVol", level) ? 0 : -1;
}

// Failed registry writes are ignored, so the handset volume is attempted in any case.
int SetSpeakerVolume(uint16_t volume) {
  platform::RegWriteDword(Hive::CurrentUser, kPhoneKey, u"Vol", volume);
  platform::RegWriteDword(Hive::CurrentUser, kPhoneKey, u"Ringer", volume);
  SetHandsetVolume(volume);
  return 0;
}

int FindCellularPhoneDevice(const platform::PhoneApp& app, uint32_t count, uint32_t lowVersion,
                            uint32_t highVersion, std::u16string_view name) {
  int result = -1;
  for (uint32_t device = 0; device < count; ++device) {
    std::optional<uint32_t> version = app.NegotiateApiVersion(device, lowVersion, highVersion);
    if (!version) {
      continue;
    }
    // The first request, with a fixed size, serves to learn neededSize; the second fetches the
    // whole record, including the name.
    std::optional<platform::PhoneCaps> first = app.GetDevCaps(device, *version, 0, kFirstCapsSize);
    if (!first) {
      continue;
    }
    std::optional<platform::PhoneCaps> caps =
        app.GetDevCaps(device, *version, 0, first->neededSize);
    if (caps && caps->phoneName == name) {
      // The search goes on after a match, so a later phone of the same name replaces an earlier
      // one.
      result = static_cast<int>(device);
    }
  }
  return result;
}

int SetRingScript(std::u16string_view script) {
  return platform::RegWriteString(Hive::CurrentUser, kRingToneKey, u"Script", script) ? 0 : -1;
}

int SetRingTone(std::u16string_view tone) {
  if (tone.empty()) {
    return 0;
  }
  std::optional<RegKey> key = RegKey::Open(Hive::CurrentUser, kRingToneKey);
  // The writes stop at the first failure, so -1 can also mean that "Sound" has changed and
  // "SavedSound" has not.
  if (!key || !key->SetString(u"Sound", tone) || !key->SetString(u"SavedSound", tone)) {
    return -1;
  }
  return 0;
}

int SetAutoPickUp(int on, int rings) {
  if (std::optional<RegKey> key = RegKey::Open(Hive::CurrentUser, kAutoPickUpKey)) {
    key->SetDword(u"Ring", static_cast<uint32_t>(rings));
    key->SetDword(u"AutoPickUp", static_cast<uint32_t>(on));
  }
  return 0;
}

int SetSoundMask(int mask) {
  platform::RegWriteDword(Hive::CurrentUser, kVolumeKey, u"Mute", static_cast<uint32_t>(mask));
  // The audio system rereads the registry here, so the mask has to be written first. The reload
  // also happens when that write failed.
  platform::AudioUpdateFromRegistry();
  return 0;
}

}  // namespace kiv
