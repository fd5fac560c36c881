/*
 * Checks the sound setters on simulated devices by reading back registry values, device volumes
 * and journaled calls. Tests that look at calls note the last journal number first and then read
 * only the lines after it, often filtered by prefix to leave out unrelated ones. Table-driven
 * tests that need another profile or altered phone settings build a new device for each row, so
 * that rows do not affect each other. Missing keys are simulated by removing them from the profile
 * before the call.
 */
#include "KivTools/modes/sound_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "KivTools/modes/device_test_util.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/tapi.h"
#include "platform/wave.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::Hive;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::u16string_view kVolumeKey = u"\\ControlPanel\\Volume";
constexpr std::u16string_view kPhoneKey = u"\\ControlPanel\\Phone";
constexpr std::u16string_view kRingToneKey = u"\\ControlPanel\\Sounds\\RingTone0";

TEST(VolumeConversions, GivenEachLevelWeShouldGiveTheDeviceFormsAndZeroOutsideTheRange) {
  const struct {
    int level;
    uint32_t stereo;
    uint16_t mono;
    uint16_t speaker;
  } cases[] = {
      {0, 0x00000000, 0x0000, 0x1111},
      {1, 0x33333333, 0x3333, 0x3333},
      {2, 0x66666666, 0x6666, 0x6666},
      {3, 0x99999999, 0x9999, 0x9999},
      {4, 0xCCCCCCCC, 0xCCCC, 0xCCCC},
      {5, 0xFFFFFFFF, 0xFFFF, 0xFFFF},
      {6, 0, 0, 0},
      {-1, 0, 0, 0},
      {INT_MAX, 0, 0, 0},
      {INT_MIN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(VolumeLevelToStereo(c.level), c.stereo);
    EXPECT_EQ(VolumeLevelToMono(c.level), c.mono);
    EXPECT_EQ(VolumeLevelToSpeaker(c.level), c.speaker);
  }
}

TEST(OemInfo, GivenEachModelProfileWeShouldRecogniseOnlyItsOwnModelInAnyCase) {
  const struct {
    const char* profile;
    // The one name out of the four tried below that the profile should match; the standard profile
    // matches none of them.
    std::u16string_view model;
  } cases[] = {{"standard", u""}, {"i730", u"i730"}, {"p525", u"p525"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    test::TestDevice device(c.profile);
    for (std::u16string_view model : {u"x500", u"i730", u"m700", u"p525"}) {
      EXPECT_EQ(OemInfoContains(model), model == c.model) << platform::WideToMultiByte(model);
    }
    // An empty model is found in any text, so a caller has to pass a real name to learn anything.
    EXPECT_TRUE(OemInfoContains(u""));
  }
}

TEST(SystemVolume, GivenALevelWeShouldWriteTheStereoFormAndTheModelsWaveForm) {
  const struct {
    const char* profile;
    int level;
    uint32_t registry;
    const char* wave;
  } cases[] = {
      {"standard", 3, 0x99999999, "waveOutSetVolume 0 0x9999"},
      {"i730", 3, 0x99999999, "waveOutSetVolume 0 0x99999999"},
      {"standard", 6, 0, "waveOutSetVolume 0 0x0"},
      {"i730", -2, 0, "waveOutSetVolume 0 0x0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.level));
    test::TestDevice device(c.profile);
    const int64_t since = device.LastJournalSeq();
    EXPECT_EQ(SetSystemVolume(c.level), 0);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, kVolumeKey, u"Volume"), c.registry);
    // The order counts: the registry value is written before the first wave call. The single open
    // and close show that the search stopped at device 0.
    EXPECT_THAT(test::LinesStartingWith(device.JournalLines(since), {"RegSetValue", "wave"}),
                ElementsAre(::testing::HasSubstr("\\ControlPanel\\Volume Volume REG_DWORD"),
                            "waveOutGetNumDevs", "waveOutOpen 0 1 1 8000000 8000000 1 8 0", c.wave,
                            "waveOutClose 0"));
  }
}

TEST(SystemVolume, GivenNoVolumeKeyWeShouldStillSetTheWaveDevice) {
  test::TestDevice device;
  test::RemoveRegistryKey(Hive::CurrentUser, {"ControlPanel", "Volume"});
  const int64_t since = device.LastJournalSeq();
  EXPECT_EQ(SetSystemVolume(2), 0);
  // The setter must not bring the key back; it only opens an existing one.
  EXPECT_FALSE(platform::RegKey::Open(Hive::CurrentUser, kVolumeKey));
  EXPECT_EQ(platform::WaveOutGetVolume(0), 0x6666u);
  EXPECT_THAT(test::LinesStartingWith(device.JournalLines(since), {"RegSetValue", "waveOutSet"}),
              ElementsAre("waveOutSetVolume 0 0x6666"));
}

TEST(SystemVolume, GivenAWaveDeviceThatDoesNotOpenWeShouldSetTheNextOneOnly) {
  test::TestDevice device;
  // WAV1 is device 0. Disabling it makes its open fail, so the search moves on to device 1, with a
  // third device behind it to show where the search stops.
  platform::RegKey::Create(Hive::LocalMachine, u"\\Drivers\\WaveOut\\WAV1")
      ->SetDword(u"Disabled", 1);
  platform::RegKey::Create(Hive::LocalMachine, u"\\Drivers\\WaveOut\\WAV2");
  platform::RegKey::Create(Hive::LocalMachine, u"\\Drivers\\WaveOut\\WAV3");
  const int64_t since = device.LastJournalSeq();
  SetSystemVolume(5);
  EXPECT_THAT(test::LinesStartingWith(device.JournalLines(since), {"wave"}),
              ElementsAre("waveOutGetNumDevs", "waveOutOpen 0 1 1 8000000 8000000 1 8 0",
                          "waveOutGetNumDevs", "waveOutOpen 1 1 1 8000000 8000000 1 8 0",
                          "waveOutSetVolume 1 0xFFFF", "waveOutClose 1"));
  // Device 2 still has both channels at full. Had it been set as well, it would read 0xFFFF, the
  // mono form of level 5.
  EXPECT_EQ(platform::WaveOutGetVolume(2), 0xFFFFFFFFu);
}

TEST(RingerVolume, GivenAStereoVolumeWeShouldWriteItAndTheLevelItComesFrom) {
  test::TestDevice device;
  const struct {
    int level;
    uint32_t ringer;
    uint32_t initVol;
  } cases[] = {{4, 0xCCCCCCCC, 4}, {0, 0, 0}, {5, 0xFFFFFFFF, 5}, {6, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(SetRingerVolume(VolumeLevelToStereo(c.level)), 0);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, kVolumeKey, u"Ringer"), c.ringer);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, u"\\ControlPanel\\SoundCategories\\Ring", u"InitVol"),
              c.initVol);
  }
}

TEST(RingerVolume, GivenNoVolumeKeyWeShouldFailAndLeaveTheInitialRingVolume) {
  test::TestDevice device;
  test::RemoveRegistryKey(Hive::CurrentUser, {"ControlPanel", "Volume"});
  // 0x33333333 stands for level 1, so "InitVol" would become 1 if the second write were still
  // made; it stays at 3.
  EXPECT_EQ(SetRingerVolume(0x33333333), -1);
  EXPECT_EQ(test::Dword(Hive::CurrentUser, u"\\ControlPanel\\SoundCategories\\Ring", u"InitVol"),
            3u);
}

TEST(SpeakerVolume, GivenLevelZeroWeShouldWriteTheQuietestAudibleVolumeEverywhere) {
  test::TestDevice device;
  const int64_t since = device.LastJournalSeq();
  EXPECT_EQ(SetSpeakerVolume(VolumeLevelToSpeaker(0)), 0);
  EXPECT_EQ(test::Dword(Hive::CurrentUser, kPhoneKey, u"Vol"), 0x1111u);
  EXPECT_EQ(test::Dword(Hive::CurrentUser, kPhoneKey, u"Ringer"), 0x1111u);
  // The trailing 1 is the handset, the same number as in the phoneSetVolume line below.
  EXPECT_EQ(test::DeviceState("state.phone.0.volume.1"), 0x1111);
  // Both registry values come before any telephony call. The second phoneGetDevCaps is matched by
  // its start only, because its size is whatever the device reported as needed. The phone closes
  // before the telephony session shuts down.
  EXPECT_THAT(
      test::LinesStartingWith(device.JournalLines(since), {"RegSetValue", "phone"}),
      ElementsAre("RegSetValue HKCU \\ControlPanel\\Phone Vol REG_DWORD 0x00001111",
                  "RegSetValue HKCU \\ControlPanel\\Phone Ringer REG_DWORD 0x00001111",
                  "phoneInitializeEx KivTools 0x20000 2",
                  "phoneNegotiateAPIVersion 0 0x20000 0x20000", "phoneGetDevCaps 0 0x20000 0x0 196",
                  ::testing::StartsWith("phoneGetDevCaps 0 "), "phoneOpen 0 0x20000 0x0 0 2",
                  "phoneNegotiateExtVersion 0 0x20000 0x10000 0x10000", "phoneSetVolume 1 0x1111",
                  "phoneClose 0", "phoneShutdown"));
}

TEST(SpeakerVolume, GivenTwoCellularPhonesWeShouldSetTheOneWithTheHigherIndex) {
  test::TestDevice device("twophones");
  SetSpeakerVolume(0x6666);
  EXPECT_EQ(test::DeviceState("state.phone.1.volume.1"), 0x6666);
  // Both phones carry the name, and the search keeps the last match. Here -1 means that no volume
  // was recorded for phone 0.
  EXPECT_EQ(test::DeviceState("state.phone.0.volume.1"), -1);
}

TEST(SpeakerVolume, GivenNoUsableCellularPhoneWeShouldWriteTheRegistryOnly) {
  const struct {
    const char* what;
    std::u16string_view name;
    uint32_t apiVersion;
  } cases[] = {
      {"another name", u"Cellular Line", 0x00020000},
      {"too old a version", u"Cellular Phone", 0x00010004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestDevice device;
    auto phone = platform::RegKey::Open(Hive::LocalMachine, u"\\Drivers\\Phones\\Phone1");
    phone->SetString(u"Name", c.name);
    phone->SetDword(u"ApiVersion", c.apiVersion);
    const int64_t since = device.LastJournalSeq();
    EXPECT_EQ(SetSpeakerVolume(0x9999), 0);
    EXPECT_EQ(test::Dword(Hive::CurrentUser, kPhoneKey, u"Vol"), 0x9999u);
    const std::vector<std::string> lines = device.JournalLines(since);
    EXPECT_THAT(test::LinesStartingWith(lines, {"phoneOpen", "phoneSetVolume"}), IsEmpty());
    // The telephony session is closed even though the function returns early, before any phone is
    // opened.
    EXPECT_EQ(lines.back(), "phoneShutdown");
  }
}

TEST(FindCellularPhone, GivenDevicesOfSeveralNamesWeShouldReturnTheLastMatchOrNone) {
  test::TestDevice device;
  // With the profile's own Phone1 at index 0, these become devices 1, 2 and 3. The lower-case name
  // at index 3 checks that names are compared with regard to case.
  for (auto [key, name] : {std::pair{u"Phone2", u"Cellular Phone"},
                           {u"Phone3", u"Data"},
                           {u"Phone4", u"cellular phone"}}) {
    platform::RegKey::Create(Hive::LocalMachine, std::u16string(u"\\Drivers\\Phones\\") + key)
        ->SetString(u"Name", name);
  }
  auto app = platform::PhoneApp::Initialize(u"KivTools", 0x00020000, 2);
  ASSERT_TRUE(app);
  // The result is 1, not 3, as the lower-case name does not count. With a count of 1 only device 0
  // is looked at, and with 0 the loop does not run and the result is -1.
  EXPECT_EQ(FindCellularPhoneDevice(*app, 4, 0x00020000, 0x00020000, u"Cellular Phone"), 1);
  EXPECT_EQ(FindCellularPhoneDevice(*app, 1, 0x00020000, 0x00020000, u"Cellular Phone"), 0);
  EXPECT_EQ(FindCellularPhoneDevice(*app, 4, 0x00020000, 0x00020000, u"Data"), 2);
  EXPECT_EQ(FindCellularPhoneDevice(*app, 4, 0x00020000, 0x00020000, u"Modem"), -1);
  EXPECT_EQ(FindCellularPhoneDevice(*app, 0, 0x00020000, 0x00020000, u"Cellular Phone"), -1);
}

TEST(RingSettings, GivenRingTextsWeShouldWriteThemUnchangedAndSkipAnEmptyTone) {
  test::TestDevice device;
  EXPECT_EQ(SetRingScript(u"c50apv3w3c150r"), 0);
  // The trailing blank has to survive in both values, which shows that the tone is not trimmed.
  EXPECT_EQ(SetRingTone(u"mystic "), 0);
  EXPECT_EQ(test::String(kRingToneKey, u"Script"), u"c50apv3w3c150r");
  EXPECT_EQ(test::String(kRingToneKey, u"Sound"), u"mystic ");
  EXPECT_EQ(test::String(kRingToneKey, u"SavedSound"), u"mystic ");

  const int64_t since = device.LastJournalSeq();
  EXPECT_EQ(SetRingTone(u""), 0);
  // An empty tone returns before the key is opened, so not a single call is journaled.
  EXPECT_THAT(device.JournalLines(since), IsEmpty());
  EXPECT_EQ(test::String(kRingToneKey, u"Sound"), u"mystic ");
}

TEST(RingSettings, GivenNoRingToneKeyWeShouldFailWithoutCreatingIt) {
  test::TestDevice device;
  test::RemoveRegistryKey(Hive::CurrentUser, {"ControlPanel", "Sounds", "RingTone0"});
  EXPECT_EQ(SetRingScript(u"av0pw3r"), -1);
  EXPECT_EQ(SetRingTone(u"\\Windows\\Rings\\Ring2.wav"), -1);
  // The empty tone still succeeds without the key, because it is tested first.
  EXPECT_EQ(SetRingTone(u""), 0);
  EXPECT_FALSE(platform::RegKey::Open(Hive::CurrentUser, kRingToneKey));
}

TEST(PickUpAndSounds, GivenNumbersWeShouldWriteThemInOrderAndReloadAfterTheMask) {
  test::TestDevice device;
  const int64_t since = device.LastJournalSeq();
  EXPECT_EQ(SetAutoPickUp(1, 3), 0);
  EXPECT_EQ(SetSoundMask(7), 0);
  // "Ring" is written before "AutoPickUp", and the reload comes last, after the mask it has to
  // pick up.
  EXPECT_THAT(
      device.JournalLines(since),
      ElementsAre("RegSetValue HKCU \\ControlPanel\\AutoPickUp Ring REG_DWORD 0x00000003",
                  "RegSetValue HKCU \\ControlPanel\\AutoPickUp AutoPickUp REG_DWORD 0x00000001",
                  "RegSetValue HKCU \\ControlPanel\\Volume Mute REG_DWORD 0x00000007",
                  "AudioUpdateFromRegistry"));
}

TEST(PickUpAndSounds, GivenMissingKeysWeShouldWriteNothingButStillReload) {
  test::TestDevice device;
  test::RemoveRegistryKey(Hive::CurrentUser, {"ControlPanel", "AutoPickUp"});
  test::RemoveRegistryKey(Hive::CurrentUser, {"ControlPanel", "Volume"});
  const int64_t since = device.LastJournalSeq();
  SetAutoPickUp(0, 2);
  SetSoundMask(-1);
  // With both keys gone no value is written, yet the reload is still requested, since it does not
  // depend on the result of the write.
  EXPECT_THAT(device.JournalLines(since), ElementsAre("AudioUpdateFromRegistry"));
}

}  // namespace
}  // namespace kiv
