/*
 * Estimates from the fields of a libical rule how much work it would cause, without asking libical
 * to expand it. One part walks the VTIMEZONE components of a parsed tree and throws CalendarError
 * at a rule with several changes a year or at too many rules in all. The other two entry points
 * take a single recurrence rule and only return a number or a yes or no, leaving the decision to
 * the caller. They all read the rule's BY lists through Count, which relies on the end mark
 * libical puts after the last value.
 */
#include "emulator/import/ical_limits.h"

#include <algorithm>
#include <string>

#include "emulator/import/ical_expand.h"

namespace emulator {

namespace {

size_t Count(const short* values, size_t size) {
  size_t count = 0;
  while (count < size && values[count] != ICAL_RECURRENCE_ARRAY_MAX) {
    ++count;
  }
  return count;
}

// A list left empty does not multiply the dates, so it enters a product as 1, not 0.
size_t AtLeastOne(size_t count) {
  return count == 0 ? 1 : count;
}

// The times of day one date of a rule gives.
size_t TimesPerDate(const icalrecurrencetype& rule) {
  // Two hours and three minutes give six times. With all three lists empty there is one, the time
  // of day of the start.
  return AtLeastOne(Count(rule.by_hour, ICAL_BY_HOUR_SIZE)) *
         AtLeastOne(Count(rule.by_minute, ICAL_BY_MINUTE_SIZE)) *
         AtLeastOne(Count(rule.by_second, ICAL_BY_SECOND_SIZE));
}

// True only when each weekday carries a number, as in 1SU,-1SU. One plain weekday or an empty list
// makes it false, so the callers fall back on the larger estimate.
bool HasWeekdayOrdinals(const icalrecurrencetype& rule) {
  size_t count = Count(rule.by_day, ICAL_BY_DAY_SIZE);
  for (size_t i = 0; i < count; ++i) {
    if (icalrecurrencetype_day_position(rule.by_day[i]) == 0) {
      return false;
    }
  }
  return count > 0;
}

// The changes a zone's yearly rule makes in one year, at most: zone data
// writes "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", or a week's days with
// BYDAY=SU, and may name the hour and minute of the change.
size_t ChangesPerYear(const icalrecurrencetype& rule) {
  constexpr size_t kMany = 1'000;
  // Forms not worked out below count as too many: any value above 1 makes CheckZone refuse the
  // rule.
  if (rule.freq != ICAL_YEARLY_RECURRENCE || Count(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) > 0 ||
      Count(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) > 0 ||
      Count(rule.by_set_pos, ICAL_BY_SETPOS_SIZE) > 1) {
    return kMany;
  }
  size_t weekdays = Count(rule.by_day, ICAL_BY_DAY_SIZE);
  size_t monthDays = Count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  size_t datesPerMonth = AtLeastOne(monthDays);
  if (weekdays > 0) {
    // Up to seven days of the month are taken as one week, in which a weekday falls once: BYDAY=SU
    // with BYMONTHDAY=8 to 14 counts 1, while BYDAY=SU alone counts 5.
    bool oneWeek = monthDays > 0 && monthDays <= 7;
    datesPerMonth = weekdays * (oneWeek || HasWeekdayOrdinals(rule) ? 1 : 5);
  }
  // BYMONTH=3;BYDAY=-1SU comes to 1 and passes; BYMONTH=3,10 with the same day comes to 2 and does
  // not.
  return AtLeastOne(Count(rule.by_month, ICAL_BY_MONTH_SIZE)) * datesPerMonth * TimesPerDate(rule);
}

// Returns how many RRULEs the zone's parts hold, for the sum in CheckZonesIn.
int CheckZone(icalcomponent* zone) {
  int rules = 0;
  for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
       part != nullptr; part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
    for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
      if (ChangesPerYear(icalproperty_get_rrule(p)) > 1) {
        icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        std::string tzid = id && icalproperty_get_tzid(id) ? icalproperty_get_tzid(id) : "";
        // The name comes from the file and can be of any length, so the message takes 64
        // characters at most.
        throw CalendarError("the time zone \"" + tzid.substr(0, 64) +
                            "\" changes more often than once a year; nothing was imported");
      }
      ++rules;
    }
  }
  return rules;
}

// `rules` goes on from the caller's value, so the limit holds for the whole tree and not for each
// calendar alone.
void CheckZonesIn(icalcomponent* calendar, int& rules) {
  for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
       zone != nullptr;
       zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
    rules += CheckZone(zone);
    if (rules > kMaxTimeZoneRules) {
      throw CalendarError("the calendar has more than " + std::to_string(kMaxTimeZoneRules) +
                          " time-zone rules; nothing was imported");
    }
  }
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int MonthLength(int year, int month) {
  static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kLength[month - 1];
}

// Whether `value` is among the rule's values, counted from the end when
// negative (-1 the last of `length`); an empty list lets every one pass.
bool Listed(const short* values, size_t size, int value, int length) {
  size_t count = Count(values, size);
  for (size_t i = 0; i < count; ++i) {
    // In a month of 30 days -1 becomes 30 and -30 becomes 1. A value reaching back past the first
    // day becomes 0 or less and matches no day.
    int wanted = values[i] < 0 ? length + values[i] + 1 : values[i];
    if (wanted == value) {
      return true;
    }
  }
  return count == 0;
}

bool MonthListed(const icalrecurrencetype& rule, int month) {
  size_t count = Count(rule.by_month, ICAL_BY_MONTH_SIZE);
  for (size_t i = 0; i < count; ++i) {
    // An entry can carry a leap-month flag beside its number, so it is not compared directly.
    if (icalrecurrencetype_month_month(rule.by_month[i]) == month) {
      return true;
    }
  }
  return count == 0;
}

}  // namespace

void CheckTimeZoneRules(icalcomponent* root) {
  int rules = 0;
  // The root may be the calendar itself or a component holding several; the search below sees only
  // direct children, so the root needs its own check.
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    CheckZonesIn(root, rules);
  }
  for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
    CheckZonesIn(c, rules);
  }
}

size_t InstancesPerPeriod(const icalrecurrencetype& rule) {
  size_t dateCap = 1;
  size_t weekdaySpread = 1;  // the dates one weekday without ordinal stands for
  switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE:
      dateCap = 366;
      weekdaySpread = 53;
      break;
    case ICAL_MONTHLY_RECURRENCE:
      dateCap = 31;
      weekdaySpread = 5;
      break;
    case ICAL_WEEKLY_RECURRENCE:
      dateCap = 7;
      break;
    default:
      break;
  }
  // An upper bound, not an exact count. A yearly rule with BYMONTH=1 and seven plain weekdays
  // makes 1 * 7 * 53 = 371, cut to 366. For a daily or shorter period the cap is 1, so only the
  // times of day count.
  size_t dates = AtLeastOne(Count(rule.by_month, ICAL_BY_MONTH_SIZE)) *
                 AtLeastOne(Count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE)) *
                 AtLeastOne(Count(rule.by_year_day, ICAL_BY_YEARDAY_SIZE)) *
                 AtLeastOne(Count(rule.by_week_no, ICAL_BY_WEEKNO_SIZE)) *
                 AtLeastOne(Count(rule.by_day, ICAL_BY_DAY_SIZE)) *
                 (HasWeekdayOrdinals(rule) ? 1 : weekdaySpread);
  return std::min(dates, dateCap) * TimesPerDate(rule);
}

bool CanEverMatch(const icalrecurrencetype& rule) {
  // Without these three lists no date is ruled out here. BYDAY and BYWEEKNO are not looked at, so
  // true does not promise a match.
  if (Count(rule.by_month, ICAL_BY_MONTH_SIZE) == 0 &&
      Count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) == 0 &&
      Count(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) == 0) {
    return true;
  }
  // Eight years hold common and leap years alike, so every date there is.
  for (int year = 2020; year < 2028; ++year) {
    int yearLength = IsLeap(year) ? 366 : 365;
    int yearDay = 0;
    for (int month = 1; month <= 12; ++month) {
      int length = MonthLength(year, month);
      for (int day = 1; day <= length; ++day) {
        ++yearDay;
        // All three must hold for the same day. February 29 is found in 2020, the first year
        // tried; February 30 fails through all eight.
        if (MonthListed(rule, month) &&
            Listed(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, day, length) &&
            Listed(rule.by_year_day, ICAL_BY_YEARDAY_SIZE, yearDay, yearLength)) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace emulator
