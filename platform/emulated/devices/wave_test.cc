/*
 * Drives the wave-out functions on a test device and checks both what they return and what they
 * journal. The journal tests note the last sequence number first, so only later lines are
 * compared. They hold their handles in an inner scope, because closing happens in the destructor
 * and its line must exist before the journal is read. Further devices are added through the
 * registry.
 */
#include "platform/wave.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

// One channel of 8 bits makes a block of 1 byte, so the byte rate equals the sample rate: 8000000
// * 1 = 8000000.
const WaveFormat kMonoPcm{WAVE_FORMAT_PCM, 1, 8'000'000, 8'000'000, 1, 8, 0};

class WaveTest : public ::testing::Test {
 protected:
  // A failed assertion in here returns from the helper only; the calling test runs on.
  void AddDriver(std::u16string_view name, uint32_t disabled) {
    auto key = RegKey::Create(Hive::LocalMachine,
                              std::u16string(kWaveDevicesKey) + u"\\" + std::u16string(name));
    ASSERT_TRUE(key);
    key->SetDword(u"Disabled", disabled);
  }
  kiv::test::TestDevice m_device;
};

TEST_F(WaveTest, GivenTheStandardDeviceWeShouldOpenItsOneDeviceAndKeepTheVolumeSetByIndex) {
  const int64_t since = m_device.LastJournalSeq();
  EXPECT_EQ(WaveOutGetNumDevs(), 1u);
  EXPECT_EQ(WaveOutGetVolume(0), 0xFFFFFFFFu);
  {
    std::optional<WaveOut> wave = WaveOut::Open(0, kMonoPcm);
    ASSERT_TRUE(wave);
    EXPECT_TRUE(WaveOutSetVolume(0, 0x9999));
  }
  // The handle is closed by now: the volume belongs to the device index and outlives it.
  EXPECT_EQ(WaveOutGetVolume(0), 0x9999u);
  EXPECT_THAT(m_device.JournalLines(since),
              ElementsAre("waveOutGetNumDevs", "waveOutOpen 0 1 1 8000000 8000000 1 8 0",
                          "waveOutSetVolume 0 0x9999", "waveOutClose 0"));
}

// Block alignment must be channels * bits / 8, and the byte rate must be samples * alignment. The
// row with two 8-bit channels needs 2 but says 1; the "byte rate off" row needs 8000 * 1 but says
// 16000.
TEST_F(WaveTest, GivenAFormatNoPcmDriverPlaysWeShouldRefuseToOpen) {
  const struct {
    const char* what;
    WaveFormat format;
  } cases[] = {
      {"not PCM", {2, 1, 8000, 8000, 1, 8, 0}},
      {"no channels", {WAVE_FORMAT_PCM, 0, 8000, 0, 0, 8, 0}},
      {"12 bits", {WAVE_FORMAT_PCM, 1, 8000, 12000, 1, 12, 0}},
      {"block alignment off", {WAVE_FORMAT_PCM, 2, 8000, 8000, 1, 8, 0}},
      {"byte rate off", {WAVE_FORMAT_PCM, 1, 8000, 16000, 1, 8, 0}},
      {"no samples", {WAVE_FORMAT_PCM, 1, 0, 0, 1, 8, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WaveOut::Open(0, c.format));
  }
  // A consistent format opens on the same device: 2 * 16 / 8 = 4 and 44100 * 4 = 176400.
  EXPECT_TRUE(WaveOut::Open(0, {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}));
}

TEST_F(WaveTest, GivenAMissingOrDisabledDeviceWeShouldNeitherOpenItNorKeepAVolume) {
  AddDriver(u"WAV2", 1);
  AddDriver(u"WAV3", 0);
  // The disabled driver still counts and keeps its index: 0 is the standard device, 1 is disabled,
  // 2 opens and 3 is past the end.
  EXPECT_EQ(WaveOutGetNumDevs(), 3u);
  EXPECT_FALSE(WaveOut::Open(1, kMonoPcm));
  EXPECT_TRUE(WaveOut::Open(2, kMonoPcm));
  EXPECT_FALSE(WaveOut::Open(3, kMonoPcm));
  EXPECT_FALSE(WaveOutSetVolume(3, 0x1234));
  EXPECT_EQ(WaveOutGetVolume(3), std::nullopt);
}

TEST_F(WaveTest, GivenAMovedHandleWeShouldCloseTheDeviceOnce) {
  const int64_t since = m_device.LastJournalSeq();
  {
    std::optional<WaveOut> first = WaveOut::Open(0, kMonoPcm);
    ASSERT_TRUE(first);
    // The optional still holds the moved-from object, so two destructors run here, yet only one
    // close may be journaled.
    WaveOut second = std::move(*first);
    EXPECT_EQ(second.device(), 0u);
  }
  EXPECT_THAT(m_device.JournalLines(since),
              ElementsAre("waveOutOpen 0 1 1 8000000 8000000 1 8 0", "waveOutClose 0"));
}

}  // namespace
}  // namespace platform
