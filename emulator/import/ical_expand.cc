/*
 * Turns calendar text into single appointments in local device time, sorted by start.
 * ExpandCalendar has libical parse the text, settles the time zones, picks the events that stand
 * and gives each to an EventReader of its own. The reader takes the event's times, gathers its
 * occurrences from dates, rules and DTSTART in one map keyed by start, and writes them out as
 * appointments. All readers share the overrides and one budget of iterator steps. The component
 * tree belongs to ExpandCalendar, and the event pointers used everywhere else point into it.
 */
#include "emulator/import/ical_expand.h"
#include "emulator/base/ascii_text.h"

#include <libical/ical.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "emulator/import/ical_limits.h"
#include "emulator/import/ical_structure.h"
#include "emulator/import/ical_time.h"
#include "emulator/import/ical_versions.h"
#include "emulator/import/ical_zones.h"
#include "platform/codepage.h"

namespace emulator {

namespace {

using platform::FileTime;
using platform::emulated::Appointment;

// A FileTime counts units of 100 nanoseconds.
constexpr FileTime kTicksPerSecond = 10'000'000;
// Occurrences one rule's iterator may hand out before the window ends
// (a series started long ago with a count cannot be started at the window).
constexpr int kMaxIteratorSteps = 100'000;
// And all rules of one file together.
constexpr int kMaxIteratorStepsPerFile = 200'000;

// Frees the whole tree, so the pointers that Events collects are valid only as long as the root.
struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
struct IteratorFree {
  void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

// libical leaves an error property in the event where it could not parse a value. The search for "
// in RRULE property" and the like picks out errors that change when the event takes place; one in
// a SUMMARY, say, does not count.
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
    // A missing or unknown value is passed over, and TRANSP and STATUS decide instead.
    auto found = kStatus.find(icalproperty_get_x(p) ? icalproperty_get_x(p) : "");
    if (found != kStatus.end()) {
      return found->second;
    }
  }
  icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
  if (transp != nullptr && icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT) {
    return 0;
  }
  // TRANSP was asked first, so an event both transparent and tentative is free (0). With nothing
  // said it is busy (2).
  return icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE ? 1 : 2;
}

// "Work, Personal", as the store keeps them.
std::u16string Categories(icalcomponent* event) {
  // A list rather than a set, to keep the order of first appearance: "Work, Personal,,Work"
  // becomes "Work, Personal".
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
      // Without a comma the name was the whole rest, and the empty view ends the loop.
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

// Kept as Moments because Emit may still shift them, and converts to device time after that.
struct Span {
  Moment start;
  Moment end;
};

// Reads one event, once: Read fills the members step by step and does not reset them for another.
// The window, the overrides and the step count are references and must outlive the reader.
class EventReader {
 public:
  EventReader(icalcomponent* event, const ExpansionWindow& window, const Overrides& overrides,
              int& stepsLeft)
      : m_event(event), m_window(window), m_overrides(overrides), m_stepsLeft(stepsLeft) {}

  // BadRule and DenseRule may still give an appointment, whereas TooMany gives none.
  enum class Outcome {
    Added,
    Outside,
    BadRule,    // only the first occurrence taken
    DenseRule,  // likewise
    TooMany,
    NoStart,
    OutsideYears
  };

  Outcome Read(std::vector<Appointment>& out);

 private:
  // Here and in AddRecurrences an empty result means go on, and a value tells why the event could
  // not be read in full.
  std::optional<Outcome> ReadTimes();
  std::optional<Outcome> AddRecurrences();
  // False means that the rule cannot be expanded. A rule with too many occurrences returns true
  // and sets m_tooMany.
  bool AddRuleOccurrences(icalproperty* rule);
  bool AddDates();
  void Add(const icaltimetype& start, std::optional<Moment> end = std::nullopt);
  bool Excluded(const icaltimetype& start, OccurrenceKey key) const;
  // The last condition keeps an occurrence of no length that starts exactly at `from`; one that
  // began earlier and ends at `from` stays out.
  bool Overlaps(FileTime start, FileTime end) const {
    return start < m_window.to && (end > m_window.from || start >= m_window.from);
  }
  void Emit(std::vector<Appointment>& out) const;

  icalcomponent* m_event;
  const ExpansionWindow& m_window;
  const Overrides& m_overrides;
  int& m_stepsLeft;  // of the whole file
  std::string m_uid;
  bool m_isOverride = false;
  icaltimetype m_start{};
  // In seconds.
  int64_t m_duration = 0;
  std::set<OccurrenceKey> m_excluded;
  std::set<int> m_excludedDays;
  // Keyed by start, so a date given by RDATE, RRULE and DTSTART alike is one occurrence.
  std::map<OccurrenceKey, Span> m_spans;
  bool m_tooMany = false;
};

std::optional<EventReader::Outcome> EventReader::ReadTimes() {
  icalproperty* start = icalcomponent_get_first_property(m_event, ICAL_DTSTART_PROPERTY);
  if (start == nullptr) {
    return Outcome::NoStart;
  }
  m_start = TimeOf(m_event, start);
  if (icaltime_is_null_time(m_start)) {
    return Outcome::NoStart;
  }
  // Asked before the validity check, so that a year such as 9999 counts as outside the years and
  // not as a missing start.
  if (m_start.year > kLastYear) {
    return Outcome::OutsideYears;
  }
  if (!icaltime_is_valid_time(m_start)) {
    return Outcome::NoStart;
  }
  m_duration = DurationOf(m_event, m_start);
  const char* uid = icalcomponent_get_uid(m_event);
  m_uid = uid ? uid : "";
  m_isOverride = IsOverride(m_event);
  return std::nullopt;
}

// An override stands for its own occurrence, whether moved or not.
bool EventReader::Excluded(const icaltimetype& start, OccurrenceKey key) const {
  int day = DayNumber(start);
  // Without the test for m_isOverride an override would find itself among the overrides and drop
  // its own occurrence.
  return m_excluded.contains(key) || m_excludedDays.contains(day) ||
         (!m_isOverride && m_overrides.Replaces(m_uid, key, day, m_start.is_date != 0));
}

// Takes an occurrence from any source. Those outside the window or excluded are dropped before
// they count towards the limit, so a long series is judged by what it puts in the window.
void EventReader::Add(const icaltimetype& start, std::optional<Moment> end) {
  Moment begin = MomentOf(start);
  OccurrenceKey key = begin.Local();
  Span span{begin, end.value_or(begin.Plus(m_duration))};
  if (!Overlaps(key, span.end.Local()) || Excluded(start, key)) {
    return;
  }
  // emplace keeps the entry already there. RDATEs are added before rules, so a period with its own
  // end wins over a rule's occurrence at the same start.
  m_spans.emplace(key, span);
  // 5000 occurrences are accepted; the next one sets the flag.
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
  // A list whose first entry is ICAL_RECURRENCE_ARRAY_MAX is empty. BYDAY and BYHOUR are not asked
  // about and may be present.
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
  // Comes before CanEverMatch, so that a rule libical refuses is reported as bad and not passed
  // over as one without dates.
  std::unique_ptr<icalrecur_iterator, IteratorFree> iterator(icalrecur_iterator_new(rule, m_start));
  if (!iterator) {
    return false;
  }
  // True, since the rule is readable and merely adds nothing: the event keeps its RDATEs and its
  // DTSTART.
  if (!CanEverMatch(rule)) {
    return true;
  }
  // Old series without a count go straight to the window; two days' margin
  // covers any zone's offset from the device's.
  FileTime jumpLocal =
      m_window.from - static_cast<FileTime>(m_duration + 2 * kSecondsPerDay) * kTicksPerSecond;
  // A rule with a count must run from DTSTART, or the count would begin at the wrong occurrence.
  // The duration is taken off so that an occurrence still running when the window opens is found:
  // for a window from 15 November 00:00 and events of one hour, the jump goes to 12 November.
  if (rule.count == 0 && MomentOf(m_start).Local() < jumpLocal) {
    platform::SystemTime wall = platform::FileTimeToSystemTime(jumpLocal);
    // A copy of DTSTART with another date, so the time of day stays that of the series.
    icaltimetype jump = m_start;
    jump.year = wall.year;
    jump.month = wall.month;
    jump.day = wall.day;
    icalrecur_iterator_set_start(iterator.get(), jump);
  }
  for (int step = 0; step < kMaxIteratorSteps && !m_tooMany; ++step) {
    // Each step counts, even when its occurrence lies before the window, as the walk is what takes
    // the time.
    if (--m_stepsLeft < 0) {
      throw CalendarError("the calendar's recurrences take more than " +
                          std::to_string(kMaxIteratorStepsPerFile) +
                          " steps to expand; nothing was imported");
    }
    icaltimetype next = icalrecur_iterator_next(iterator.get());
    if (icaltime_is_null_time(next)) {
      return true;
    }
    // The zone is needed before MomentOf turns the occurrence into device time.
    next.zone = m_start.zone;
    // Occurrences come in ascending order, so nothing after this one can start inside the window.
    if (MomentOf(next).Local() >= m_window.to) {
      return true;
    }
    Add(next);
  }
  // Reached when the steps of this rule run out, or when Add has already set the flag.
  m_tooMany = true;
  return true;
}

// EXDATEs are read first because Add checks them at once: a date added before its exclusion was
// known would stay. False means a date that could not be read.
bool EventReader::AddDates() {
  for (icalproperty* p = icalcomponent_get_first_property(m_event, ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(m_event, ICAL_EXDATE_PROPERTY)) {
    icaltimetype date = TimeOf(m_event, p);
    if (icaltime_is_null_time(date)) {
      return false;
    }
    // An EXDATE without a time takes out the whole day of a timed series. 16 December 2026 is
    // stored as 20261216, the form in which Excluded must get its day numbers.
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
      // A period has either an end or a duration, and its length replaces that of the event.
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

// May stop with some occurrences already gathered; Read throws those away.
std::optional<EventReader::Outcome> EventReader::AddRecurrences() {
  if (HasRecurrenceError(m_event) || !AddDates()) {
    return Outcome::BadRule;
  }
  for (icalproperty* rule = icalcomponent_get_first_property(m_event, ICAL_RRULE_PROPERTY);
       rule != nullptr; rule = icalcomponent_get_next_property(m_event, ICAL_RRULE_PROPERTY)) {
    // Asked before the rule is walked, so that a dense rule costs no steps.
    if (InstancesPerPeriod(icalproperty_get_rrule(rule)) > kMaxInstancesPerPeriod) {
      return Outcome::DenseRule;
    }
    if (!AddRuleOccurrences(rule)) {
      return Outcome::BadRule;
    }
  }
  return std::nullopt;
}

Appointment Details(icalcomponent* event, const std::string& uid, bool allDay) {
  Appointment appointment;
  const char* summary = icalcomponent_get_summary(event);
  appointment.subject = platform::MultiByteToWide(summary ? summary : "");
  appointment.categories = Categories(event);
  appointment.busyStatus = BusyStatus(event);
  appointment.allDay = allDay;
  appointment.uid = platform::MultiByteToWide(uid);
  return appointment;
}

// Each occurrence with the details of its event, or of the ranged
// override that governs it from its RECURRENCE-ID on.
void EventReader::Emit(std::vector<Appointment>& out) const {
  // One appointment reused for the plain occurrences, with only start and end changed, so the
  // event's texts are converted once.
  Appointment own = Details(m_event, m_uid, m_start.is_date != 0);
  for (const auto& [key, span] : m_spans) {
    const RangedOverride* ranged = m_isOverride ? nullptr : m_overrides.RangedFor(m_uid, key);
    if (ranged == nullptr) {
      own.start = key;
      // Local time can run backwards: if clocks go from 02:00 back to 01:00, 45 minutes from 01:30
      // end at 01:15. The end is then set to the start.
      own.end = std::max(key, span.end.Local());
      out.push_back(own);
    } else if (icalcomponent_get_status(ranged->event) != ICAL_STATUS_CANCELLED) {
      Appointment moved = Details(ranged->event, m_uid, own.allDay);
      Moment start = span.start.Plus(ranged->shift);
      moved.start = start.Local();
      moved.end = std::max(moved.start, start.Plus(ranged->duration).Local());
      // The shift may have moved the occurrence out of the window it was gathered for.
      if (Overlaps(moved.start, moved.end)) {
        out.push_back(moved);
      }
    }
  }
}

EventReader::Outcome EventReader::Read(std::vector<Appointment>& out) {
  if (std::optional<Outcome> unread = ReadTimes()) {
    return *unread;
  }
  // An override is a single occurrence, so its recurrence properties are not expanded.
  std::optional<Outcome> broken = m_isOverride ? std::nullopt : AddRecurrences();
  if (broken) {
    // What was gathered before the failure goes, and the flag with it, so that the event is
    // reported by its broken rule. The exclusions stay, and an excluded DTSTART is still left out.
    m_spans.clear();
    m_tooMany = false;
  }
  // DTSTART is always the first occurrence, whether or not the rule
  // matches it, and the one occurrence of a rule that cannot be expanded.
  Add(m_start);
  // Stands before both calls of Emit, so a series over the limit adds nothing at all, not a part
  // of itself.
  if (m_tooMany) {
    return Outcome::TooMany;
  }
  if (broken) {
    Emit(out);
    return *broken;
  }
  if (m_spans.empty()) {
    return Outcome::Outside;
  }
  Emit(out);
  return Outcome::Added;
}

std::vector<icalcomponent*> Events(icalcomponent* root) {
  // Collected before any event is read, since libical keeps the position of such a walk inside the
  // component itself.
  std::vector<icalcomponent*> events;
  auto collect = [&](icalcomponent* calendar) {
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         e != nullptr; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      events.push_back(e);
    }
  };
  // The root is either the calendar itself or a wrapper around several calendars.
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    collect(root);
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
    collect(c);
  }
  return events;
}

// Added has no counter here; ExpandCalendar counts the events that gave appointments.
void Count(EventReader::Outcome outcome, CalendarExpansion& result) {
  switch (outcome) {
    case EventReader::Outcome::Added:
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
    case EventReader::Outcome::DenseRule:
      ++result.denseRule;
      break;
    case EventReader::Outcome::NoStart:
      ++result.noStart;
      break;
    case EventReader::Outcome::OutsideYears:
      ++result.outsideYears;
      break;
  }
}

}  // namespace

CalendarExpansion ExpandCalendar(std::string_view text, const ExpansionWindow& window) {
  CalendarFrame frame = ReadCalendarFrame(text);
  std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(frame.text.c_str()));
  if (!root) {
    throw CalendarError("libical could not read the calendar");
  }
  // The zones are checked and adjusted before the first event time is read, as each conversion
  // relies on them. A zone that changes every minute is refused here.
  CheckTimeZoneRules(root.get());
  StartZonesAtStandardTime(root.get());
  ApplyCalendarZone(root.get());
  CalendarExpansion result;
  result.frame = frame.notes;
  int stepsLeft = kMaxIteratorStepsPerFile;
  StandingEvents standing = LatestVersions(Events(root.get()));
  result.superseded = standing.superseded;
  // Built from all standing events before the loop, so a series knows its overrides even when they
  // come later in the file.
  Overrides overrides(standing.events);
  for (icalcomponent* event : standing.events) {
    // Such an override is left to the reader of its series.
    if (overrides.ReadWithSeries(event)) {
      continue;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
      ++result.cancelled;
      continue;
    }
    std::vector<Appointment> occurrences;
    EventReader reader(event, window, overrides, stepsLeft);
    Count(reader.Read(occurrences), result);
    // Goes by the appointments and not by the outcome: an event with a bad rule whose DTSTART lies
    // in the window counts here and in badRule.
    result.events += occurrences.empty() ? 0 : 1;
    result.appointments.insert(result.appointments.end(), occurrences.begin(), occurrences.end());
    // Checked after each event, and one event gives at most 5000, so the list stays within 205 000
    // entries.
    if (result.appointments.size() > kMaxImportedAppointments) {
      throw CalendarError("the calendar gives more than " +
                          std::to_string(kMaxImportedAppointments) +
                          " appointments in the import window; nothing was imported");
    }
  }
  // Stable, so appointments with the same start keep the order in which they were read.
  std::stable_sort(result.appointments.begin(), result.appointments.end(),
                   [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
  return result;
}

}  // namespace emulator
