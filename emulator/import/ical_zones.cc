#include "emulator/import/ical_zones.h"

#include <unicode/ucal.h>

#include <optional>
#include <string>

namespace emulator {

namespace {

std::string_view WithoutTrailingColon(std::string_view id) {
  while (id.ends_with(':')) {
    id.remove_suffix(1);
  }
  return id;
}

icaltimezone* FileZone(icalcomponent* component, std::string_view tzid) {
  std::string id(tzid);
  for (icalcomponent* c = component; c != nullptr; c = icalcomponent_get_parent(c)) {
    if (icaltimezone* zone = icalcomponent_get_timezone(c, id.c_str())) {
      return zone;
    }
  }
  std::string_view wanted = WithoutTrailingColon(tzid);
  for (icalcomponent* c = component; c != nullptr; c = icalcomponent_get_parent(c)) {
    for (icalcomponent* z = icalcomponent_get_first_component(c, ICAL_VTIMEZONE_COMPONENT);
         z != nullptr; z = icalcomponent_get_next_component(c, ICAL_VTIMEZONE_COMPONENT)) {
      icalproperty* p = icalcomponent_get_first_property(z, ICAL_TZID_PROPERTY);
      const char* their = p ? icalproperty_get_tzid(p) : nullptr;
      if (their != nullptr && WithoutTrailingColon(their) == wanted) {
        return icalcomponent_get_timezone(c, their);
      }
    }
  }
  return nullptr;
}

icaltimezone* DatabaseZone(const std::string& name) {
  if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(name.c_str())) {
    return zone;
  }
  return icaltimezone_get_builtin_timezone(name.c_str());
}

std::optional<std::string> DatabaseNameOfWindowsZone(std::string_view name) {
  if (name.empty() || name.size() > 64) {
    return std::nullopt;
  }
  std::u16string wide(name.begin(), name.end());
  UChar id[128];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucal_getTimeZoneIDForWindowsID(wide.data(), static_cast<int32_t>(wide.size()),
                                                  nullptr, id, 128, &status);
  if (U_FAILURE(status) || length <= 0 || length >= 128) {
    return std::nullopt;
  }
  return std::string(id, id + length);
}

// "/mozilla.org/20070129_1/America/New_York": the path's tail that names a
// database zone, tried from the longest.
icaltimezone* BehindPrefix(std::string_view id) {
  constexpr int kMaxSegments = 6;
  for (int i = 0; i < kMaxSegments && id.starts_with('/'); ++i) {
    id.remove_prefix(1);
    size_t slash = id.find('/');
    if (slash == std::string_view::npos) {
      return nullptr;
    }
    id.remove_prefix(slash);
    if (icaltimezone* zone = DatabaseZone(std::string(id.substr(1)))) {
      return zone;
    }
  }
  return nullptr;
}

icaltimezone* KnownZone(std::string_view tzid) {
  std::string name(WithoutTrailingColon(tzid));
  if (name.empty()) {
    return nullptr;
  }
  if (icaltimezone* zone = DatabaseZone(name)) {
    return zone;
  }
  if (name.starts_with('/')) {
    return BehindPrefix(name);
  }
  std::optional<std::string> database = DatabaseNameOfWindowsZone(name);
  return database ? DatabaseZone(*database) : nullptr;
}

icalcomponent* CalendarOf(icalcomponent* component) {
  for (icalcomponent* c = component; c != nullptr; c = icalcomponent_get_parent(c)) {
    if (icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT) {
      return c;
    }
  }
  return nullptr;
}

std::optional<int> StandardOffset(icalcomponent* zone) {
  icalcomponent* standard = icalcomponent_get_first_component(zone, ICAL_XSTANDARD_COMPONENT);
  icalproperty* to =
      standard ? icalcomponent_get_first_property(standard, ICAL_TZOFFSETTO_PROPERTY) : nullptr;
  if (to == nullptr) {
    return std::nullopt;
  }
  return icalproperty_get_tzoffsetto(to);
}

void StartAtStandardTime(icalcomponent* zone) {
  std::optional<int> offset = StandardOffset(zone);
  if (!offset) {
    return;
  }
  icalcomponent* start = icalcomponent_new(ICAL_XSTANDARD_COMPONENT);
  icalcomponent_add_property(start,
                             icalproperty_new_dtstart(icaltime_from_string("16010101T000000")));
  icalcomponent_add_property(start, icalproperty_new_tzoffsetfrom(*offset));
  icalcomponent_add_property(start, icalproperty_new_tzoffsetto(*offset));
  icalcomponent_add_component(zone, start);
}

void StartZonesIn(icalcomponent* calendar) {
  for (icalcomponent* z = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
       z != nullptr; z = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
    StartAtStandardTime(z);
  }
}

}  // namespace

icaltimezone* FindZone(icalcomponent* component, std::string_view tzid) {
  if (icaltimezone* zone = FileZone(component, tzid)) {
    return zone;
  }
  return KnownZone(tzid);
}

icaltimezone* FloatingZone(icalcomponent* component) {
  icalcomponent* calendar = CalendarOf(component);
  if (calendar == nullptr) {
    return nullptr;
  }
  for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    const char* value = icalproperty_get_x(p);
    if (name != nullptr && value != nullptr && std::string_view(name) == "X-WR-TIMEZONE") {
      return FindZone(calendar, value);
    }
  }
  return nullptr;
}

void StartZonesAtStandardTime(icalcomponent* root) {
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    StartZonesIn(root);
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
    StartZonesIn(c);
  }
}

}  // namespace emulator
