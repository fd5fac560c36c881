#include "common/switch_hold.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv {
namespace {

// Given a "SwitchOption" value as stored or hand-edited, every question of
// the hold should get the numeric answer.
TEST(SwitchHoldTest, AValueHoldsByItsNumber) {
  const struct {
    std::u16string_view value;
    bool lock;
    bool calendar;
  } cases[] = {
      {u"10", true, false},  {u"010", true, false},  {u" 10", true, false},  {u"10x", true, false},
      {u"+10", true, false}, {u"8", false, true},    {u"08", false, true},   {u"1", false, false},
      {u"", false, false},   {u"100", false, false}, {u"1 0", false, false}, {u"-10", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
    EXPECT_EQ(HoldsLock(c.value), c.lock);
    EXPECT_EQ(HoldsCalendar(c.value), c.calendar);
  }
}

}  // namespace
}  // namespace kiv
