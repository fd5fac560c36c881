/*
 * Checks that the OEM text follows the device profile and is given only when the whole text fits
 * the caller's buffer.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include "tests/support/test_device.h"

namespace platform {
namespace {

TEST(SystemInfo, GivenEachProfileWeShouldReportItsOemTextWhenTheBufferHoldsIt) {
  const struct {
    const char* profile;
    std::u16string oem;
  } cases[] = {
      {"standard", u"Kivanta Emulated Pocket PC Phone"},
      {"i730", u"Samsung SCH-i730"},
      {"p525", u"Asus P525"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    kiv::test::TestDevice device(c.profile);
    EXPECT_EQ(SystemParametersInfoText(SPI_GETOEMINFO, 255), c.oem);
    // The buffer must also hold the terminating null: "Asus P525" has 9 characters, so 10 are
    // enough and 9 are refused.
    EXPECT_EQ(SystemParametersInfoText(SPI_GETOEMINFO, c.oem.size() + 1), c.oem);
    EXPECT_EQ(SystemParametersInfoText(SPI_GETOEMINFO, c.oem.size()), std::nullopt);
  }
}

TEST(SystemInfo, GivenAnActionWithoutTextWeShouldAnswerNothing) {
  kiv::test::TestDevice device;
  EXPECT_EQ(SystemParametersInfoText(0x101, 255), std::nullopt);
}

}  // namespace
}  // namespace platform
