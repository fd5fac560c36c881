/*
 * Checks FindZone without a calendar, so that the database, path-prefix and Windows-name lookups
 * have to answer by themselves. One test runs through the Windows names that ICU reports, the
 * other through a table of spellings with the zone each should give, including some that should
 * give none.
 */
#include "emulator/import/ical_zones.h"

#include <gtest/gtest.h>
#include <unicode/ucal.h>
#include <unicode/uenum.h>

#include <memory>
#include <set>
#include <string>

namespace emulator {
namespace {

// Lets unique_ptr close the ICU enumeration when the function returns.
struct EnumerationClose {
  void operator()(UEnumeration* e) const { uenum_close(e); }
};

// Every Windows zone name of the CLDR table, as ICU gives it for the
// database zones.
std::set<std::string> WindowsZoneNames() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UEnumeration, EnumerationClose> zones(
      ucal_openTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, &status));
  std::set<std::string> names;
  int32_t length = 0;
  while (U_SUCCESS(status)) {
    const UChar* id = uenum_unext(zones.get(), &length, &status);
    if (id == nullptr) {
      break;
    }
    UChar windows[128];
    // A status of its own, so that a failed lookup for one zone does not end the loop. A zone
    // without a Windows name gives size 0 and is skipped.
    UErrorCode found = U_ZERO_ERROR;
    int32_t size = ucal_getWindowsTimeZoneID(id, length, windows, 128, &found);
    if (U_SUCCESS(found) && size > 0) {
      names.emplace(windows, windows + size);
    }
  }
  return names;
}

TEST(FindZone, EveryWindowsZoneNameOfTheTableIsAZoneOfTheDatabase) {
  std::set<std::string> names = WindowsZoneNames();
  // Without this lower bound an empty set would let the loop below pass with nothing checked.
  EXPECT_GT(names.size(), 130u);  // the table has some 140 names
  for (const std::string& name : names) {
    EXPECT_NE(FindZone(nullptr, name), nullptr) << name;
  }
}

TEST(FindZone, NamesAsCalendarProgramsWriteThemFindTheirZone) {
  struct Case {
    const char* tzid;
    const char* zone;  // the database's name, or null for none
  };
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Eastern Standard Time", "America/New_York"},
      {"Eastern Standard Time:", "America/New_York"},
      {"/mozilla.org/20070129_1/America/New_York", "America/New_York"},
      {"/softwarestudio.org/Olson_20011030_5/Asia/Tokyo", "Asia/Tokyo"},
      {"Mars/Olympus Mons", nullptr},
      {"/mozilla.org/20070129_1/Mars/Olympus Mons", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tzid);
    icaltimezone* zone = FindZone(nullptr, c.tzid);
    if (c.zone == nullptr) {
      EXPECT_EQ(zone, nullptr);
    } else {
      ASSERT_NE(zone, nullptr);
      // Compared by location, which is the plain database name; the TZID of a built-in zone may
      // carry libical's prefix.
      EXPECT_EQ(std::string(icaltimezone_get_location(zone)), c.zone);
    }
  }
}

}  // namespace
}  // namespace emulator
