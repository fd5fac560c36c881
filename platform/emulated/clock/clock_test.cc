#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "platform/emulated/clock/device_clock.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int64_t kUnixEpochInFileTimeSeconds = 11'644'473'600;

struct KnownDate {
  SystemTime time;  // dayOfWeek holds the known weekday
  int64_t unixSeconds;
};

// Reference dates from an independent calendar: Unix seconds and weekdays.
const KnownDate kKnownDates[] = {
    {{1601, 1, 1, 1, 0, 0, 0, 0}, -11'644'473'600},
    {{1752, 9, 4, 14, 0, 0, 0, 0}, -6'857'222'400},  // proleptic: no 1752 gap
    {{1900, 3, 4, 1, 0, 0, 0, 0}, -2'203'891'200},
    {{1970, 1, 4, 1, 0, 0, 0, 0}, 0},
    {{2000, 2, 2, 29, 12, 34, 56, 0}, 951'827'696},
    {{2024, 2, 4, 29, 23, 59, 59, 0}, 1'709'251'199},
    {{2038, 1, 2, 19, 3, 14, 7, 0}, 2'147'483'647},
    {{2100, 3, 1, 1, 6, 0, 0, 0}, 4'107'564'000},
    {{9999, 12, 5, 31, 23, 59, 59, 0}, 253'402'300'799},
};

void ExpectSameTime(const SystemTime& actual, const SystemTime& expected) {
  EXPECT_EQ(actual.year, expected.year);
  EXPECT_EQ(actual.month, expected.month);
  EXPECT_EQ(actual.dayOfWeek, expected.dayOfWeek);
  EXPECT_EQ(actual.day, expected.day);
  EXPECT_EQ(actual.hour, expected.hour);
  EXPECT_EQ(actual.minute, expected.minute);
  EXPECT_EQ(actual.second, expected.second);
  EXPECT_EQ(actual.milliseconds, expected.milliseconds);
}

// Given known dates, we should convert to the 100 ns count since 1601 and
// back, weekday included.
TEST(FileTimeTest, ConvertsKnownDates) {
  for (const KnownDate& known : kKnownDates) {
    SCOPED_TRACE(known.unixSeconds);
    FileTime expected =
        static_cast<FileTime>(known.unixSeconds + kUnixEpochInFileTimeSeconds) * 10'000'000;
    EXPECT_EQ(SystemTimeToFileTime(known.time), expected);
    ExpectSameTime(FileTimeToSystemTime(expected), known.time);
  }
}

// Given any instant over four centuries, we should get it back after a round
// trip, and the weekday should advance by one each day.
TEST(FileTimeTest, RoundTripsAndWeekdaysAdvance) {
  constexpr FileTime kDay = 864'000'000'000;
  constexpr FileTime kStep = kDay + 3'600'000'000 * 7 + 10'000 * 123;  // a day, 7 h, 123 ms
  FileTime start = SystemTimeToFileTime({1900, 1, 0, 1, 0, 0, 0, 0});
  for (FileTime t = start; t < start + 146'097 * kDay; t += kStep) {
    SystemTime time = FileTimeToSystemTime(t);
    ASSERT_EQ(SystemTimeToFileTime(time), t);
    ASSERT_EQ(FileTimeToSystemTime(t + kDay).dayOfWeek, (time.dayOfWeek + 1) % 7);
  }
}

struct ParseCase {
  const char* text;
  bool valid;
};

// Given texts, we should read only real dates in "YYYY-MM-DD HH:MM[:SS]".
TEST(DeviceTimeTextTest, ParsesOnlyRealTimes) {
  const ParseCase cases[] = {
      {"2024-02-29 08:30:05", true},
      {"2024-02-29 08:30", true},
      {"2023-02-29 08:30:00", false},
      {"2024-13-01 00:00:00", false},
      {"2024-04-31 00:00:00", false},
      {"2024-01-01 24:00:00", false},
      {"2024-01-01 10:60:00", false},
      {"2024-01-01 10:00:00x", false},
      {"2024-01-01", false},
      {"yesterday", false},
      {"", false},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(emulated::ParseDeviceTime(c.text).has_value(), c.valid) << c.text;
  }
  std::optional<SystemTime> parsed = emulated::ParseDeviceTime("2024-02-29 08:30:05");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(emulated::FormatDeviceTime(SystemTimeToFileTime(*parsed)), "2024-02-29 08:30:05");
  EXPECT_EQ(parsed->dayOfWeek, 4);
}

class DeviceClockTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

// Given a frozen clock, we should read exactly the set time, and tick counts
// that follow the frozen time when it is moved.
TEST_F(DeviceClockTest, FrozenClockHoldsItsTime) {
  const SystemTime set{2024, 5, 0, 5, 7, 59, 30, 250};  // a Sunday
  ASSERT_TRUE(emulated::SetClockFrozen(set));
  ExpectSameTime(GetLocalTime(), set);
  ExpectSameTime(GetLocalTime(), set);
  uint32_t before = GetTickCount();
  SystemTime later = FileTimeToSystemTime(SystemTimeToFileTime(set) + 90'000 * 10'000);
  ASSERT_TRUE(emulated::SetClockFrozen(later));
  EXPECT_EQ(GetTickCount() - before, 90'000u);
  EXPECT_TRUE(emulated::GetClockState().frozen);
}

// Given a frozen clock, a sleep should return at once and be journaled with
// its length; under the real clock it is not journaled.
TEST_F(DeviceClockTest, SleepsAreJournaledOnlyWhenFrozen) {
  int64_t before = m_device.LastJournalSeq();
  Sleep(1);
  EXPECT_THAT(m_device.JournalLines(before), IsEmpty());
  emulated::SetClockFrozen({2024, 1, 1, 1, 12, 0, 0, 0});
  Sleep(2000);
  Sleep(3'600'000);  // an hour: the test would hang if it really slept
  EXPECT_THAT(m_device.JournalLines(before), ElementsAre("Sleep 2000", "Sleep 3600000"));
}

// Given an offset of ten days, we should read the host's local date ten days
// on (taken before and after, in case a midnight passes in between).
TEST_F(DeviceClockTest, OffsetShiftsHostTime) {
  constexpr int64_t kTenDaysMs = 10LL * 86'400'000;
  ASSERT_TRUE(emulated::SetClockOffset(kTenDaysMs));
  auto hostDatePlusTenDays = [] {
    std::time_t now = std::time(nullptr) + kTenDaysMs / 1000;
    std::tm local{};
    localtime_r(&now, &local);
    return std::tuple(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday);
  };
  auto first = hostDatePlusTenDays();
  SystemTime device = GetLocalTime();
  auto last = hostDatePlusTenDays();
  auto deviceDate = std::tuple(device.year, device.month, device.day, device.dayOfWeek);
  EXPECT_TRUE(deviceDate == first || deviceDate == last);
  EXPECT_EQ(emulated::GetClockState().offsetMs, kTenDaysMs);

  ASSERT_TRUE(emulated::SetClockReal());
  EXPECT_EQ(emulated::GetClockState().offsetMs, 0);
  EXPECT_FALSE(emulated::GetClockState().frozen);
}

// Given the real clock, tick counts should never go backwards.
TEST_F(DeviceClockTest, RealTickCountIsMonotonic) {
  uint32_t previous = GetTickCount();
  for (int i = 0; i < 1000; ++i) {
    uint32_t now = GetTickCount();
    ASSERT_LE(now - previous, 1'000'000u);  // no wrap-around backwards step
    previous = now;
  }
}

}  // namespace
}  // namespace platform
