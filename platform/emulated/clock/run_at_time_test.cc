#include "platform/run_at_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

constexpr std::u16string_view kWakeUp = u"\\Program Files\\Kivanta\\KivWakeUp.exe";
constexpr std::u16string_view kTools = u"\\Program Files\\Kivanta\\KivTools.exe";

SystemTime At(int day, int hour, int minute) {
  return {2026, 12, 0, day, hour, minute, 5, 0};
}

// "<path> <time>" of every pending request, earliest first.
std::vector<std::string> Pending() {
  std::vector<std::string> lines;
  for (const emulated::RunAtTimeRequest& request : emulated::PendingRunAtTime()) {
    lines.push_back(WideToMultiByte(request.path) + " " + emulated::FormatDeviceTime(request.time));
  }
  return lines;
}

struct Request {
  std::u16string_view path;
  std::optional<SystemTime> time;
};

struct TableCase {
  const char* name;
  std::vector<Request> requests;
  std::vector<std::string> pending;
};

// Given requests for one or more programs, we should keep one per path: a
// later request replaces the earlier, one without a time cancels it.
TEST(RunAtTimeTest, KeepsOneRequestPerPath) {
  const std::string wakeUp = WideToMultiByte(kWakeUp);
  const std::string tools = WideToMultiByte(kTools);
  const TableCase cases[] = {
      {"one", {{kWakeUp, At(16, 10, 15)}}, {wakeUp + " 2026-12-16 10:15:05"}},
      {"replaced by a later one",
       {{kWakeUp, At(16, 10, 15)}, {kWakeUp, At(16, 9, 0)}},
       {wakeUp + " 2026-12-16 09:00:05"}},
      {"path letter case does not matter",
       {{kWakeUp, At(16, 10, 15)}, {u"\\program files\\kivanta\\KIVWAKEUP.EXE", At(17, 8, 0)}},
       {"\\program files\\kivanta\\KIVWAKEUP.EXE 2026-12-17 08:00:05"}},
      {"per path, earliest first",
       {{kWakeUp, At(17, 8, 0)}, {kTools, At(16, 23, 59)}},
       {tools + " 2026-12-16 23:59:05", wakeUp + " 2026-12-17 08:00:05"}},
      {"cancelled", {{kWakeUp, At(16, 10, 15)}, {kWakeUp, std::nullopt}}, {}},
      {"cancel leaves other paths",
       {{kWakeUp, At(16, 10, 15)}, {kTools, At(16, 11, 0)}, {kWakeUp, std::nullopt}},
       {tools + " 2026-12-16 11:00:05"}},
      {"cancel without a request", {{kTools, std::nullopt}}, {}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    kiv::test::TestDevice device;
    for (const Request& request : c.requests) {
      EXPECT_TRUE(CeRunAppAtTime(request.path, request.time));
    }
    EXPECT_EQ(Pending(), c.pending);
  }
}

// Given a request, a cancel and a date that does not exist, we should
// journal each and refuse the date without touching the pending request.
TEST(RunAtTimeTest, JournalsRequestsAndRefusesDatesThatDoNotExist) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(CeRunAppAtTime(kWakeUp, At(16, 10, 15)));
  EXPECT_FALSE(CeRunAppAtTime(kWakeUp, SystemTime{2026, 2, 0, 30, 10, 0, 0, 0}));
  EXPECT_FALSE(CeRunAppAtTime(kWakeUp, SystemTime{2026, 12, 0, 16, 24, 0, 0, 0}));
  EXPECT_EQ(Pending(), std::vector<std::string>{WideToMultiByte(kWakeUp) + " 2026-12-16 10:15:05"});
  EXPECT_TRUE(CeRunAppAtTime(kWakeUp, std::nullopt));
  EXPECT_EQ(device.JournalLines(),
            (std::vector<std::string>{
                "CeRunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\" 2026-12-16 10:15:05",
                "CeRunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\" invalid",
                "CeRunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\" invalid",
                "CeRunAppAtTime \"\\Program Files\\Kivanta\\KivWakeUp.exe\" cancel"}));
}

// Given requests at several times, the scheduler should take the due ones
// earliest first, each once, and leave the later ones.
TEST(RunAtTimeTest, SchedulerTakesDueRequestsInOrder) {
  kiv::test::TestDevice device;
  ASSERT_TRUE(CeRunAppAtTime(kTools, At(16, 10, 20)));
  ASSERT_TRUE(CeRunAppAtTime(kWakeUp, At(16, 10, 15)));
  FileTime until = SystemTimeToFileTime(At(16, 10, 30));

  std::optional<emulated::RunAtTimeRequest> first = emulated::TakeDueRunAtTime(until);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, kWakeUp);
  std::optional<emulated::RunAtTimeRequest> second = emulated::TakeDueRunAtTime(until);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->path, kTools);
  EXPECT_EQ(emulated::FormatDeviceTime(second->time), "2026-12-16 10:20:05");
  EXPECT_FALSE(emulated::TakeDueRunAtTime(until));

  ASSERT_TRUE(CeRunAppAtTime(kTools, At(16, 10, 31)));
  EXPECT_FALSE(emulated::TakeDueRunAtTime(until));
  EXPECT_EQ(Pending().size(), 1u);
}

}  // namespace
}  // namespace platform
