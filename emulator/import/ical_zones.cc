/*
 * Finds the zone a TZID means, and prepares a parsed calendar so that its times resolve as
 * intended. FindZone asks the file's own definitions first, then the database, by direct name,
 * behind a path prefix or through ICU's Windows names. ApplyCalendarZone and
 * StartZonesAtStandardTime edit the component tree in place, so they have to run before times are
 * read from it. The TZIDs that the first one adds are resolved later through the same FindZone.
 */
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

// A calendar's zones are found by their TZID in a sorted list: each form
// of the name is one search.
icaltimezone* FileZone(icalcomponent* component, std::string_view tzid) {
  std::string bare(WithoutTrailingColon(tzid));
  // The name as written, without its colon, and with one. An event's "Eastern Standard Time" thus
  // finds a VTIMEZONE called "Eastern Standard Time:", and the other way round.
  const std::string forms[] = {std::string(tzid), bare, bare + ":"};
  for (const std::string& id : forms) {
    // Climbs from the event to the calendars around it, where the VTIMEZONEs are. With a null
    // component the loop does not run, and the search goes on in the database.
    for (icalcomponent* c = component; c != nullptr; c = icalcomponent_get_parent(c)) {
      if (icaltimezone* zone = icalcomponent_get_timezone(c, id.c_str())) {
        return zone;
      }
    }
  }
  return nullptr;
}

icaltimezone* DatabaseZone(const std::string& name) {
  // Two lookups, since libical's own TZIDs and its plain location names such as "Europe/Berlin"
  // are searched by different calls.
  if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(name.c_str())) {
    return zone;
  }
  return icaltimezone_get_builtin_timezone(name.c_str());
}

std::optional<std::string> DatabaseNameOfWindowsZone(std::string_view name) {
  if (name.empty() || name.size() > 64) {
    return std::nullopt;
  }
  // Widened byte by byte, which is right for ASCII names. The null region below asks ICU for the
  // default zone of the Windows name: "W. Europe Standard Time" gives Europe/Berlin.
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
  // For "/mozilla.org/20070129_1/America/New_York" the first pass tries
  // "20070129_1/America/New_York" and the second finds "America/New_York". A last segment with no
  // slash behind it ends the search, and the pass limit bounds the lookups for a long path.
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
  // A TZID made up of colons alone is empty by now and names no zone.
  if (name.empty()) {
    return nullptr;
  }
  if (icaltimezone* zone = DatabaseZone(name)) {
    return zone;
  }
  // A leading slash marks a path, so such a name is not looked up as a Windows name.
  if (name.starts_with('/')) {
    return BehindPrefix(name);
  }
  std::optional<std::string> database = DatabaseNameOfWindowsZone(name);
  return database ? DatabaseZone(*database) : nullptr;
}

// X-WR-TIMEZONE of a calendar, or empty.
std::string CalendarZoneName(icalcomponent* calendar) {
  for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    const char* value = icalproperty_get_x(p);
    if (name != nullptr && value != nullptr && std::string_view(name) == "X-WR-TIMEZONE") {
      // Returned as a string of its own, so it does not depend on the property staying unchanged.
      return value;
    }
  }
  return "";
}

// A floating date-time of the event's given the calendar's zone by name.
void GiveFloatingTimesZone(icalcomponent* event, const std::string& tzid) {
  static constexpr icalproperty_kind kTimes[] = {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                                                 ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                                 ICAL_RECURRENCEID_PROPERTY};
  for (icalproperty_kind kind : kTimes) {
    for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
         p = icalcomponent_get_next_property(event, kind)) {
      icalvalue* value = icalproperty_get_value(p);
      // A time that already has a TZID keeps it, even one that nothing defines; InZone then reads
      // that time as floating.
      if (value == nullptr || icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) != nullptr) {
        continue;
      }
      // An RDATE may hold a period instead of a date-time; its start decides whether it is
      // floating.
      icaltimetype t = icalvalue_isa(value) == ICAL_PERIOD_VALUE ? icalvalue_get_period(value).start
                                                                 : icalvalue_get_datetime(value);
      // Dates and UTC times are left alone: a date has no clock time to place in a zone, and UTC
      // is already fixed.
      if (!t.is_date && !icaltime_is_utc(t)) {
        icalproperty_add_parameter(p, icalparameter_new_tzid(tzid.c_str()));
      }
    }
  }
}

void ApplyCalendarZoneIn(icalcomponent* calendar) {
  std::string tzid = CalendarZoneName(calendar);
  // Looked up from the calendar, so that a VTIMEZONE of the file counts too. A name that resolves
  // to nothing is not written into the events.
  if (tzid.empty() || FindZone(calendar, tzid) == nullptr) {
    return;
  }
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
       e != nullptr; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    GiveFloatingTimesZone(e, tzid);
  }
}

icaltimetype StartOf(icalcomponent* observance) {
  icalproperty* start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
  return start ? icalproperty_get_dtstart(start) : icaltime_null_time();
}

// The standard offset nearest the zone's first change: of its earliest
// STANDARD part; none when the zone has none or is defined before 1601.
std::optional<int> FirstStandardOffset(icalcomponent* zone) {
  icalcomponent* first = nullptr;
  for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
       part != nullptr; part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
    icaltimetype start = StartOf(part);
    // Looks at DAYLIGHT parts as well. A part without a start, or one from 1601 or before, makes
    // the function give up; this also keeps a second run from adding another part, since the one
    // added starts in 1601.
    if (icaltime_is_null_time(start) || start.year <= 1601) {
      return std::nullopt;
    }
    bool standard = icalcomponent_isa(part) == ICAL_XSTANDARD_COMPONENT;
    // Chosen by date, because the parts may come in any order in the file.
    if (standard && (first == nullptr || icaltime_compare(start, StartOf(first)) < 0)) {
      first = part;
    }
  }
  icalproperty* to =
      first ? icalcomponent_get_first_property(first, ICAL_TZOFFSETTO_PROPERTY) : nullptr;
  if (to == nullptr) {
    return std::nullopt;
  }
  // In seconds east of UTC: a TZOFFSETTO of +0100 gives 3600.
  return icalproperty_get_tzoffsetto(to);
}

void StartAtStandardTime(icalcomponent* zone) {
  std::optional<int> offset = FirstStandardOffset(zone);
  if (!offset) {
    return;
  }
  // The new part has the same offset on both sides, so its change moves no clock. If the zone's
  // first listed change goes from +0200 to +0100 in October 1996, a winter time in 1990 now gets
  // +0100. The zone owns the part once it is added.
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
    // Adds to the zone and not to the calendar, so the calendar's own iteration goes on
    // undisturbed.
    StartAtStandardTime(z);
  }
}

// The root itself when it is a calendar, and the calendars it holds (a
// file of several).
void ForEachCalendar(icalcomponent* root, void (*visit)(icalcomponent*)) {
  // Both steps are needed: a file with one calendar has it as the root, while several sit below a
  // root of another kind.
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    visit(root);
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
    visit(c);
  }
}

}  // namespace

icaltimezone* FindZone(icalcomponent* component, std::string_view tzid) {
  // The file comes first: its own definition wins even when the database has a zone of the same
  // name.
  if (icaltimezone* zone = FileZone(component, tzid)) {
    return zone;
  }
  return KnownZone(tzid);
}

void ApplyCalendarZone(icalcomponent* root) {
  ForEachCalendar(root, ApplyCalendarZoneIn);
}

void StartZonesAtStandardTime(icalcomponent* root) {
  ForEachCalendar(root, StartZonesIn);
}

}  // namespace emulator
