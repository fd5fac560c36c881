#include "emulator/import/ical_expand.h"
#include "emulator/base/ascii_text.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "emulator/import/ical_limits.h"
#include "emulator/import/ical_structure.h"
#include "platform/codepage.h"

namespace emulator {

namespace {

using platform::FileTime;
using platform::emulated::Appointment;

constexpr FileTime kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Occurrences one rule's iterator may hand out before the window ends
// (a series started long ago with a count cannot be started at the window).
constexpr int kMaxIteratorSteps = 100'000;
// And all rules of one file together.
constexpr int kMaxIteratorStepsPerFile = 200'000;

struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
struct IteratorFree {
  void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

FileTime WallTime(const icaltimetype& t) {
  platform::SystemTime wall;
  wall.year = t.year;
  wall.month = t.month;
  wall.day = t.day;
  if (!t.is_date) {
    wall.hour = t.hour;
    wall.minute = t.minute;
    wall.second = t.second;
  }
  return platform::SystemTimeToFileTime(wall);
}

FileTime LocalFromUnix(time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  platform::SystemTime wall;
  wall.year = local.tm_year + 1900;
  wall.month = local.tm_mon + 1;
  wall.day = local.tm_mday;
  wall.hour = local.tm_hour;
  wall.minute = local.tm_min;
  wall.second = local.tm_sec;
  return platform::SystemTimeToFileTime(wall);
}

// A point in time: Unix seconds when its zone is known, otherwise the wall
// clock (dates, floating times and a TZID that nothing defines), which is
// read as the device's local time.
struct Moment {
  int64_t seconds = 0;
  bool floating = true;

  FileTime Local() const {
    if (floating) {
      return static_cast<FileTime>(seconds) * kTicksPerSecond;
    }
    return LocalFromUnix(static_cast<time_t>(seconds));
  }
  Moment Plus(int64_t delta) const { return {seconds + delta, floating}; }
};

Moment MomentOf(const icaltimetype& t) {
  if (t.is_date || t.zone == nullptr) {
    return {static_cast<int64_t>(WallTime(t) / kTicksPerSecond), true};
  }
  return {static_cast<int64_t>(icaltime_as_timet_with_zone(t, t.zone)), false};
}

int64_t Seconds(const Moment& from, const Moment& to) {
  if (from.floating == to.floating) {
    return to.seconds - from.seconds;
  }
  return static_cast<int64_t>((to.Local() - from.Local()) / kTicksPerSecond);
}

// A time of a property in its zone: the file's VTIMEZONE of its TZID, else
// the time-zone database's zone of that name, else none (local time).
icaltimetype InZone(icalcomponent* event, icalproperty* property, icaltimetype t) {
  icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  if (t.is_date || icaltime_is_utc(t) || tzid == nullptr) {
    return t;
  }
  const char* id = icalparameter_get_tzid(tzid);
  icaltimezone* zone = nullptr;
  for (icalcomponent* c = event; c != nullptr && zone == nullptr; c = icalcomponent_get_parent(c)) {
    zone = icalcomponent_get_timezone(c, id);
  }
  if (zone == nullptr) {
    zone = icaltimezone_get_builtin_timezone_from_tzid(id);
  }
  if (zone == nullptr) {
    zone = icaltimezone_get_builtin_timezone(id);
  }
  t.zone = zone;
  return t;
}

icaltimetype TimeOf(icalcomponent* event, icalproperty* property) {
  return InZone(event, property, icalvalue_get_datetime(icalproperty_get_value(property)));
}

bool HasRecurrenceError(icalcomponent* event) {
  static constexpr const char* kProperties[] = {"RRULE", "RDATE",    "EXDATE",       "DTSTART",
                                                "DTEND", "DURATION", "RECURRENCE-ID"};
  for (icalproperty* error = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY);
       error != nullptr; error = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
    std::string text = icalproperty_get_xlicerror(error);
    for (const char* name : kProperties) {
      if (text.find(std::string(" in ") + name + " property") != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

// Outlook says exactly what it means in its own property; otherwise a
// transparent event is free and a tentative one tentative.
int BusyStatus(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    if (std::string_view(icalproperty_get_x_name(p)) != "X-MICROSOFT-CDO-BUSYSTATUS") {
      continue;
    }
    static const std::map<std::string, int> kStatus = {
        {"FREE", 0}, {"TENTATIVE", 1}, {"BUSY", 2}, {"OOF", 3}};
    auto found = kStatus.find(icalproperty_get_x(p) ? icalproperty_get_x(p) : "");
    if (found != kStatus.end()) {
      return found->second;
    }
  }
  icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
  if (transp != nullptr && icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT) {
    return 0;
  }
  return icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE ? 1 : 2;
}

// "Work, Personal", as the store keeps them.
std::u16string Categories(icalcomponent* event) {
  std::vector<std::string> names;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
    std::string_view value = icalproperty_get_categories(p) ? icalproperty_get_categories(p) : "";
    while (!value.empty()) {
      size_t comma = value.find(',');
      std::string name(TrimBlanks(value.substr(0, comma)));
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
      value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
  }
  std::string joined;
  for (const std::string& name : names) {
    joined += (joined.empty() ? "" : ", ") + name;
  }
  return platform::MultiByteToWide(joined);
}

// An occurrence by its original start, in local device time.
using OccurrenceKey = FileTime;

struct Span {
  Moment start;
  Moment end;
};

class EventReader {
 public:
  EventReader(icalcomponent* event, const ExpansionWindow& window,
              const std::set<std::pair<std::string, OccurrenceKey>>& overridden, int& stepsLeft)
      : m_event(event), m_window(window), m_overridden(overridden), m_stepsLeft(stepsLeft) {}

  enum class Outcome { Added, Outside, BadRule, TooMany, NoStart };

  Outcome Read(std::vector<Appointment>& out);

 private:
  bool ReadTimes();
  bool AddRuleOccurrences(icalproperty* rule);
  bool AddDates();
  void Add(const icaltimetype& start, std::optional<Moment> end = std::nullopt);
  bool Excluded(const icaltimetype& start, OccurrenceKey key) const;

  icalcomponent* m_event;
  const ExpansionWindow& m_window;
  const std::set<std::pair<std::string, OccurrenceKey>>& m_overridden;
  int& m_stepsLeft;  // of the whole file
  std::string m_uid;
  icaltimetype m_start{};
  int64_t m_duration = 0;
  std::set<OccurrenceKey> m_excluded;
  std::set<int> m_excludedDays;
  std::map<OccurrenceKey, Span> m_spans;
  bool m_tooMany = false;
};

bool EventReader::ReadTimes() {
  icalproperty* start = icalcomponent_get_first_property(m_event, ICAL_DTSTART_PROPERTY);
  if (start == nullptr) {
    return false;
  }
  m_start = TimeOf(m_event, start);
  if (icaltime_is_null_time(m_start) || !icaltime_is_valid_time(m_start)) {
    return false;
  }
  if (icalproperty* end = icalcomponent_get_first_property(m_event, ICAL_DTEND_PROPERTY)) {
    m_duration = Seconds(MomentOf(m_start), MomentOf(TimeOf(m_event, end)));
  } else if (icalproperty* d = icalcomponent_get_first_property(m_event, ICAL_DURATION_PROPERTY)) {
    m_duration = icaldurationtype_as_int(icalproperty_get_duration(d));
  } else {
    m_duration = m_start.is_date ? kSecondsPerDay : 0;
  }
  m_duration = std::max<int64_t>(m_duration, 0);
  const char* uid = icalcomponent_get_uid(m_event);
  m_uid = uid ? uid : "";
  return true;
}

bool EventReader::Excluded(const icaltimetype& start, OccurrenceKey key) const {
  int day = start.year * 10'000 + start.month * 100 + start.day;
  return m_excluded.contains(key) || m_excludedDays.contains(day) ||
         m_overridden.contains({m_uid, key});
}

void EventReader::Add(const icaltimetype& start, std::optional<Moment> end) {
  Moment begin = MomentOf(start);
  OccurrenceKey key = begin.Local();
  Span span{begin, end.value_or(begin.Plus(m_duration))};
  FileTime endLocal = span.end.Local();
  bool overlaps = key < m_window.to && (endLocal > m_window.from || key >= m_window.from);
  if (!overlaps || Excluded(start, key)) {
    return;
  }
  m_spans.emplace(key, span);
  m_tooMany = m_tooMany || m_spans.size() > kMaxOccurrencesPerEvent;
}

// libical walks a rule second by second or minute by minute until it
// matches, up to the year 2582: a date part that never matches (the 30th
// of February) would hold the import for hours. Calendar programs write no
// such rules; only plain ones are expanded.
bool ExpandsInBoundedTime(const icalrecurrencetype& rule) {
  if (rule.freq == ICAL_SECONDLY_RECURRENCE) {
    return false;
  }
  if (rule.freq != ICAL_MINUTELY_RECURRENCE && rule.freq != ICAL_HOURLY_RECURRENCE) {
    return true;
  }
  return rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_year_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX &&
         rule.by_set_pos[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool EventReader::AddRuleOccurrences(icalproperty* property) {
  icalrecurrencetype rule = icalproperty_get_rrule(property);
  if (rule.freq == ICAL_NO_RECURRENCE || !ExpandsInBoundedTime(rule)) {
    return false;
  }
  std::unique_ptr<icalrecur_iterator, IteratorFree> iterator(icalrecur_iterator_new(rule, m_start));
  if (!iterator) {
    return false;
  }
  if (!CanEverMatch(rule)) {
    return true;
  }
  // Old series without a count go straight to the window; two days' margin
  // covers any zone's offset from the device's.
  FileTime jumpLocal =
      m_window.from - static_cast<FileTime>(m_duration + 2 * kSecondsPerDay) * kTicksPerSecond;
  if (rule.count == 0 && MomentOf(m_start).Local() < jumpLocal) {
    platform::SystemTime wall = platform::FileTimeToSystemTime(jumpLocal);
    icaltimetype jump = m_start;
    jump.year = wall.year;
    jump.month = wall.month;
    jump.day = wall.day;
    icalrecur_iterator_set_start(iterator.get(), jump);
  }
  for (int step = 0; step < kMaxIteratorSteps && !m_tooMany; ++step) {
    if (--m_stepsLeft < 0) {
      throw CalendarError("the calendar's recurrences take more than " +
                          std::to_string(kMaxIteratorStepsPerFile) +
                          " steps to expand; nothing was imported");
    }
    icaltimetype next = icalrecur_iterator_next(iterator.get());
    if (icaltime_is_null_time(next)) {
      return true;
    }
    next.zone = m_start.zone;
    if (MomentOf(next).Local() >= m_window.to) {
      return true;
    }
    Add(next);
  }
  m_tooMany = true;
  return true;
}

bool EventReader::AddDates() {
  for (icalproperty* p = icalcomponent_get_first_property(m_event, ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(m_event, ICAL_EXDATE_PROPERTY)) {
    icaltimetype date = TimeOf(m_event, p);
    if (icaltime_is_null_time(date)) {
      return false;
    }
    if (date.is_date && !m_start.is_date) {
      m_excludedDays.insert(date.year * 10'000 + date.month * 100 + date.day);
    } else {
      m_excluded.insert(MomentOf(date).Local());
    }
  }
  for (icalproperty* p = icalcomponent_get_first_property(m_event, ICAL_RDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(m_event, ICAL_RDATE_PROPERTY)) {
    icaldatetimeperiodtype value = icalproperty_get_rdate(p);
    if (!icalperiodtype_is_null_period(value.period)) {
      icaltimetype start = InZone(m_event, p, value.period.start);
      std::optional<Moment> end;
      if (!icaltime_is_null_time(value.period.end)) {
        end = MomentOf(InZone(m_event, p, value.period.end));
      } else {
        end = MomentOf(start).Plus(icaldurationtype_as_int(value.period.duration));
      }
      Add(start, end);
      continue;
    }
    icaltimetype date = InZone(m_event, p, value.time);
    if (icaltime_is_null_time(date)) {
      return false;
    }
    Add(date);
  }
  return true;
}

EventReader::Outcome EventReader::Read(std::vector<Appointment>& out) {
  if (HasRecurrenceError(m_event)) {
    return Outcome::BadRule;
  }
  if (!ReadTimes()) {
    return Outcome::NoStart;
  }
  bool isOverride = icalcomponent_get_first_property(m_event, ICAL_RECURRENCEID_PROPERTY);
  if (!isOverride) {
    if (!AddDates()) {
      return Outcome::BadRule;
    }
    for (icalproperty* rule = icalcomponent_get_first_property(m_event, ICAL_RRULE_PROPERTY);
         rule != nullptr; rule = icalcomponent_get_next_property(m_event, ICAL_RRULE_PROPERTY)) {
      if (!AddRuleOccurrences(rule)) {
        return Outcome::BadRule;
      }
    }
  }
  // DTSTART is always the first occurrence, whether or not the rule
  // matches it; an override stands only for itself.
  Add(m_start);
  if (m_tooMany) {
    return Outcome::TooMany;
  }
  if (m_spans.empty()) {
    return Outcome::Outside;
  }
  Appointment appointment;
  const char* summary = icalcomponent_get_summary(m_event);
  appointment.subject = platform::MultiByteToWide(summary ? summary : "");
  appointment.categories = Categories(m_event);
  appointment.busyStatus = BusyStatus(m_event);
  appointment.allDay = m_start.is_date != 0;
  appointment.uid = platform::MultiByteToWide(m_uid);
  for (const auto& [key, span] : m_spans) {
    appointment.start = key;
    appointment.end = std::max(key, span.end.Local());
    out.push_back(appointment);
  }
  return Outcome::Added;
}

std::vector<icalcomponent*> Events(icalcomponent* root) {
  std::vector<icalcomponent*> events;
  auto collect = [&](icalcomponent* calendar) {
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         e != nullptr; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      events.push_back(e);
    }
  };
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    collect(root);
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
    collect(c);
  }
  return events;
}

// The occurrences that overrides (RECURRENCE-ID) take out of their series.
std::set<std::pair<std::string, OccurrenceKey>> Overridden(
    const std::vector<icalcomponent*>& events) {
  std::set<std::pair<std::string, OccurrenceKey>> keys;
  for (icalcomponent* event : events) {
    icalproperty* id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    const char* uid = icalcomponent_get_uid(event);
    if (id != nullptr && uid != nullptr) {
      keys.emplace(uid, MomentOf(TimeOf(event, id)).Local());
    }
  }
  return keys;
}

void Count(EventReader::Outcome outcome, CalendarExpansion& result) {
  switch (outcome) {
    case EventReader::Outcome::Added:
      ++result.events;
      break;
    case EventReader::Outcome::Outside:
      ++result.outsideWindow;
      break;
    case EventReader::Outcome::BadRule:
      ++result.badRule;
      break;
    case EventReader::Outcome::TooMany:
      ++result.tooManyOccurrences;
      break;
    case EventReader::Outcome::NoStart:
      ++result.noStart;
      break;
  }
}

}  // namespace

CalendarExpansion ExpandCalendar(std::string_view text, const ExpansionWindow& window) {
  CheckCalendarStructure(text);
  std::string copy(text);
  std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(copy.c_str()));
  if (!root) {
    throw CalendarError("libical could not read the calendar");
  }
  CheckTimeZoneRules(root.get());
  CalendarExpansion result;
  int stepsLeft = kMaxIteratorStepsPerFile;
  std::vector<icalcomponent*> events = Events(root.get());
  std::set<std::pair<std::string, OccurrenceKey>> overridden = Overridden(events);
  for (icalcomponent* event : events) {
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
      ++result.cancelled;
      continue;
    }
    std::vector<Appointment> occurrences;
    EventReader reader(event, window, overridden, stepsLeft);
    Count(reader.Read(occurrences), result);
    result.appointments.insert(result.appointments.end(), occurrences.begin(), occurrences.end());
    if (result.appointments.size() > kMaxImportedAppointments) {
      throw CalendarError("the calendar gives more than " +
                          std::to_string(kMaxImportedAppointments) +
                          " appointments in the import window; nothing was imported");
    }
  }
  std::stable_sort(result.appointments.begin(), result.appointments.end(),
                   [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
  return result;
}

}  // namespace emulator
