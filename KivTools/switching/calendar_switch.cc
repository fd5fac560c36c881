#include "KivTools/switching/calendar_switch.h"

#include <algorithm>
#include <cmath>

#include "KivTools/config/global_config.h"
#include "KivTools/rules/calendar_rules.h"
#include "KivTools/switching/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/mode_windows.h"
#include "common/switch_hold.h"
#include "common/text.h"

namespace kiv {

using platform::FileTime;
using platform::OleDate;
using platform::SystemTime;

// The apartment is declared first because members are destroyed in reverse order: the application
// object must be gone before the COM apartment it was created in.
struct CalendarConnection::State {
  std::optional<platform::ComApartment> apartment;
  std::optional<platform::PoomApplication> application;
};

CalendarConnection::CalendarConnection() : m_state(std::make_unique<State>()) {}

CalendarConnection::~CalendarConnection() {
  Close();
}

// Returns true at once when already logged on. If any step fails, Close takes down what was built,
// so a later Open starts afresh.
bool CalendarConnection::Open() {
  if (isOpen()) {
    return true;
  }
  m_state->apartment.emplace();
  if (m_state->apartment->ok()) {
    m_state->application = platform::PoomApplication::Create();
    if (m_state->application && m_state->application->Logon()) {
      return true;
    }
  }
  Close();
  return false;
}

// Can be called in any state, since both members may be empty. The order matters: log off, release
// the application, then leave the apartment.
void CalendarConnection::Close() {
  if (m_state->application) {
    m_state->application->Logoff();
    m_state->application.reset();
  }
  m_state->apartment.reset();
}

bool CalendarConnection::isOpen() const {
  return m_state->application && m_state->application->loggedOn();
}

std::optional<platform::PoomFolder> CalendarConnection::Folder(
    platform::OutlookFolder folder) const {
  if (!isOpen()) {
    return std::nullopt;
  }
  return m_state->application->GetDefaultFolder(folder);
}

namespace {

// Limits how many appointments one search looks at; UpcomingItems has already removed those that
// ended before today.
constexpr int kMaxBoundaryItems = 31;
constexpr int kMaxCategoryItems = 30;
constexpr FileTime kMinute = 600'000'000;

// Closes the connection whatever way the operation leaves.
class OpenScope {
 public:
  explicit OpenScope(CalendarConnection& connection) : m_connection(connection) {
    // The result is not needed here: on a closed connection Folder gives nothing, and the callers
    // return on that.
    m_connection.Open();
  }
  OpenScope(const OpenScope&) = delete;
  OpenScope& operator=(const OpenScope&) = delete;
  // Also closes a connection that was open before the scope began, so a caller must not count on
  // it afterwards.
  ~OpenScope() { m_connection.Close(); }

 private:
  CalendarConnection& m_connection;
};

struct Occurrence {
  FileTime start = 0;
  FileTime end = 0;
  bool allDay = false;
  int busyStatus = 0;
  std::u16string categories;
};

std::optional<FileTime> ToFileTime(std::optional<OleDate> date) {
  if (!date) {
    return std::nullopt;
  }
  std::optional<SystemTime> time = platform::OleDateToSystemTime(*date);
  if (!time) {
    return std::nullopt;
  }
  return platform::SystemTimeToFileTime(*time);
}

// Items are numbered from 1. A single property that cannot be read makes the whole occurrence
// empty, so no boundary is built from half an appointment.
std::optional<Occurrence> ReadOccurrence(platform::PoomItems& items, int index) {
  std::optional<platform::PoomItem> item = items.Item(index);
  std::optional<platform::PoomAppointment> appointment =
      item ? item->QueryAppointment() : std::nullopt;
  if (!appointment) {
    return std::nullopt;
  }
  std::optional<FileTime> start = ToFileTime(appointment->Start());
  std::optional<FileTime> end = ToFileTime(appointment->End());
  std::optional<bool> allDay = appointment->AllDayEvent();
  std::optional<int> busyStatus = appointment->BusyStatus();
  std::optional<std::u16string> categories = appointment->Categories();
  if (!start || !end || !allDay || !busyStatus || !categories) {
    return std::nullopt;
  }
  return Occurrence{*start, *end, *allDay, *busyStatus, std::move(*categories)};
}

// An appointment that ends before it starts, or in the minute it starts,
// would switch on and never give the end that switches back.
bool Lasts(const Occurrence& occurrence) {
  // Compares whole minutes: 10:00:10 to 10:00:50 does not last, while 10:00:50 to 10:01:00 does.
  return occurrence.end / kMinute > occurrence.start / kMinute;
}

// In the due-check form a time within now's minute counts as now.
class Comparison {
 public:
  Comparison(FileTime now, BoundaryForm form) : m_form(form), m_now(Adjust(now)) {}
  bool AtOrAfterNow(FileTime time) const { return Adjust(time) >= m_now; }
  bool BeforeNow(FileTime time) const { return Adjust(time) < m_now; }

 private:
  FileTime Adjust(FileTime time) const {
    // The division drops the seconds, so a check at 10:00:05 compares as 10:00:00 and still finds
    // an appointment that began at 10:00:00.
    return m_form == BoundaryForm::DueCheck ? time / kMinute * kMinute : time;
  }
  // Must stay declared above m_now: members are initialized in this order, and Adjust reads m_form
  // while m_now is being set.
  BoundaryForm m_form;
  FileTime m_now;
};

CalendarBoundary MakeBoundary(FileTime time, BoundaryKind kind, const Occurrence& occurrence) {
  CalendarBoundary boundary;
  boundary.time = platform::FileTimeToSystemTime(time);
  boundary.kind = kind;
  // An end carries its appointment's status and categories too, because RunRulePass matches the
  // rule again to find the way back.
  boundary.busyStatus = occurrence.busyStatus;
  boundary.categories = occurrence.categories;
  return boundary;
}

// Inside an appointment: its end, unless the next one starts or ends first.
CalendarBoundary InProgressBoundary(const Occurrence& current,
                                    const std::optional<Occurrence>& next,
                                    const Comparison& compare) {
  CalendarBoundary boundary = MakeBoundary(current.end, BoundaryKind::End, current);
  // An all-day appointment gives no boundary here either.
  if (!next || next->allDay || !Lasts(*next)) {
    return boundary;
  }
  // Take 10:00 to 12:00 as current and 11:00 to 11:30 as next. At 10:30 this gives the start at
  // 11:00, at 11:15 the case below gives the end at 11:30, and at 11:45 the end at 12:00 is left.
  // A next one that starts just when the current one ends does not come first; CheckCalendarSwitch
  // looks for it separately.
  if (compare.AtOrAfterNow(next->start) && next->start < current.end) {
    return MakeBoundary(next->start, BoundaryKind::Start, *next);
  }
  if (compare.BeforeNow(next->start) && compare.AtOrAfterNow(next->end) &&
      next->end < current.end) {
    return MakeBoundary(next->end, BoundaryKind::End, *next);
  }
  return boundary;
}

// The boundary at `time`, unless the appointment carried over from an
// earlier day ends first.
CalendarBoundary EarlierThanCarried(const std::optional<Occurrence>& carried, FileTime time,
                                    CalendarBoundary boundary) {
  if (carried && carried->end < time) {
    return MakeBoundary(carried->end, BoundaryKind::End, *carried);
  }
  return boundary;
}

// Relies on the items being sorted by start: the first one that starts at or after now is the
// earliest start to come, and the scan can stop there.
std::optional<CalendarBoundary> ScanItems(platform::PoomItems& items, StartsOnly startsOnly,
                                          const Comparison& compare, FileTime today) {
  std::optional<int> count = items.Count();
  if (!count) {
    return std::nullopt;
  }
  // An appointment still running since an earlier day sorts first; it must
  // not hide the boundaries of today's appointments, so it only gives its
  // end when nothing comes before it.
  std::optional<Occurrence> carried;
  for (int i = 1; i <= std::min(*count, kMaxBoundaryItems); ++i) {
    std::optional<Occurrence> occurrence = ReadOccurrence(items, i);
    if (!occurrence) {
      // An item that cannot be read ends the whole search without a boundary, even if a carried
      // one was already found.
      return std::nullopt;
    }
    if (occurrence->allDay || !Lasts(*occurrence)) {
      continue;
    }
    if (compare.AtOrAfterNow(occurrence->start)) {
      return EarlierThanCarried(carried, occurrence->start,
                                MakeBoundary(occurrence->start, BoundaryKind::Start, *occurrence));
    }
    // With StartsOnly::Yes running appointments are passed over before they can be carried, so the
    // result can only be a start.
    if (startsOnly == StartsOnly::Yes || compare.BeforeNow(occurrence->end)) {
      continue;
    }
    if (occurrence->start < today) {
      // Of several appointments from earlier days the one that ends first is kept. Its end is not
      // before now, as the test above has shown.
      if (!carried || occurrence->end < carried->end) {
        carried = occurrence;
      }
      continue;
    }
    // The item after this one may lie past kMaxBoundaryItems but not past the count. If it cannot
    // be read, it is treated as absent.
    std::optional<Occurrence> next = i < *count ? ReadOccurrence(items, i + 1) : std::nullopt;
    CalendarBoundary boundary = InProgressBoundary(*occurrence, next, compare);
    return EarlierThanCarried(carried, platform::SystemTimeToFileTime(boundary.time), boundary);
  }
  if (carried) {
    return MakeBoundary(carried->end, BoundaryKind::End, *carried);
  }
  return std::nullopt;
}

int TodayAsOleDay(const SystemTime& now) {
  // An OLE date holds the day in its whole part and the time of day in its fraction: 46372.75 is
  // 18:00 on 16 December 2026, and 46372 is that day.
  return static_cast<int>(std::floor(platform::SystemTimeToOleDate(now)));
}

// Appointments that have not ended before today, by start. Those that
// began on an earlier day and are still running are among them, so that
// an appointment over midnight still ends.
std::optional<platform::PoomItems> UpcomingItems(const CalendarConnection& connection,
                                                 const SystemTime& now) {
  std::optional<platform::PoomFolder> folder = connection.Folder(platform::OutlookFolder::Calendar);
  std::optional<platform::PoomItems> items = folder ? folder->Items() : std::nullopt;
  if (!items || !items->SetIncludeRecurrences(true)) {
    return std::nullopt;
  }
  // Filters by end, not by start: an appointment from 22:00 on the 15th to 07:00 on the 16th must
  // still be found on the 16th.
  std::optional<platform::PoomItems> restricted =
      items->Restrict(Format(u"[End] >= \"<%d.00\"", {TodayAsOleDay(now)}));
  if (!restricted || !restricted->Sort(u"[Start]", platform::SortOrder::Ascending)) {
    return std::nullopt;
  }
  return restricted;
}

bool SameMinute(const SystemTime& a, const SystemTime& b) {
  // Seconds are left out because the check runs at second 5 while appointments usually begin at
  // second 0.
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute;
}

std::u16string ModeValue(std::u16string_view mode, std::u16string_view key) {
  ConfigFile file;
  file.Open(ModeFilePath(mode));
  return file.GetValue(key);
}

std::u16string ModeValue(int mode, std::u16string_view key) {
  return ModeValue(ToText(mode), key);
}

// Tells RunRulePass whether the boundary is dealt with or the rules of further modes are to be
// tried.
enum class PassEnd { Done, GoOn };

// The switch for a matching rule of mode `ruleMode` that targets `target`.
PassEnd TakeRule(BoundaryKind kind, int ruleMode, int target) {
  // Lives until the function returns, so it spans the reading of the recorded mode as well as the
  // writing.
  SwitchGuard guard;
  std::u16string destination = ToText(target);
  if (kind == BoundaryKind::End) {
    std::u16string recorded = ReadGlobalValue(keys::kSwitchMode);
    // A missing SwitchMode records nothing, as "-1" does.
    bool hasRecorded = recorded != kNoRecordedMode && !recorded.empty();
    // The recorded mode comes before the rule's own. If mode 3 switched to 1 and a time entry
    // recorded 5 meanwhile, the end leads to 5; with nothing recorded it leads to 3.
    destination = hasRecorded ? recorded : ToText(ruleMode);
  }
  // While the lock holds, neither the mode nor the hold changes; only the mode to go to afterwards
  // is noted.
  if (HoldsLock(ReadGlobalValue(keys::kSwitchOption))) {
    WriteGlobalValue(keys::kSwitchMode, destination);
    return kind == BoundaryKind::End ? PassEnd::GoOn : PassEnd::Done;
  }
  ApplyModeFile(ModeFilePath(destination));
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  global.SetValue(keys::kDefaultMode, destination);
  // After a return nothing is left to return to; the rule's mode kept here
  // would send the end of an enclosing appointment back to the wrong mode.
  global.SetValue(keys::kSwitchMode,
                  kind == BoundaryKind::Start ? ToText(ruleMode) : std::u16string(kNoRecordedMode));
  // A rule of mode 3 that targets 4 leaves mode, record and hold as "4 3 8" at the start and, with
  // no other mode recorded since, "3 -1 1" at the end.
  global.SetValue(keys::kSwitchOption, kind == BoundaryKind::Start ? kHoldCalendar : kHoldFree);
  global.Save();
  // Comes after Save, so that a window reading the file on this notice finds the new mode.
  NotifyModeChanged();
  return PassEnd::Done;
}

// Hands `take` the first matching rule of each mode a pass looks at, in
// order (at an end, only rules that led to the current mode), until take
// ends the pass.
template <typename Take>
void ForEachMatch(const CalendarBoundary& boundary, Take take) {
  const int current = ReadsAs(ReadGlobalValue(keys::kDefaultMode));
  const bool start = boundary.kind == BoundaryKind::Start;
  const int firstMode = start ? current : kFirstMode;
  const int lastMode = start ? current : kLastMode;
  for (int mode = firstMode; mode <= lastMode; ++mode) {
    for (const CalendarRule& rule : ParseCalendarRules(ModeValue(mode, u"Calendar Rule"))) {
      if (!RuleMatches(rule, boundary.busyStatus, boundary.categories) ||
          (!start && rule.target != current)) {
        continue;
      }
      if (take(mode, rule.target) == PassEnd::Done) {
        return;
      }
      break;
    }
  }
}

void RunRulePass(const CalendarBoundary& boundary) {
  ForEachMatch(boundary,
               [&](int mode, int target) { return TakeRule(boundary.kind, mode, target); });
}

// The end of an appointment that led to a mode allowing no calendar switch
// brings nothing back, but its hold ends with it: else every later time
// entry would only be recorded.
void FreeHoldAtEnd(const CalendarBoundary& boundary) {
  if (boundary.kind != BoundaryKind::End) {
    return;
  }
  bool ledHere = false;
  ForEachMatch(boundary, [&](int, int) {
    ledHere = true;
    return PassEnd::Done;
  });
  if (!ledHere) {
    return;
  }
  SwitchGuard guard;
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  if (!HoldsCalendar(global.GetValue(keys::kSwitchOption))) {
    return;
  }
  global.SetValue(keys::kSwitchOption, kHoldFree);
  global.SetValue(keys::kSwitchMode, kNoRecordedMode);
  global.Save();
}

// The piece before each "," of a categories text; the blank after a comma
// goes with it.
std::vector<std::u16string_view> SplitCategories(std::u16string_view text) {
  // "Work, Personal" gives "Work" and "Personal". A comma at the end adds no piece, but two in a
  // row give an empty one, which the caller skips. The pieces point into `text`, which must
  // outlive them.
  std::vector<std::u16string_view> pieces;
  while (!text.empty()) {
    size_t comma = text.find(u',');
    pieces.push_back(text.substr(0, comma));
    if (comma == text.npos) {
      break;
    }
    text.remove_prefix(comma + 1);
    if (!text.empty() && text.front() == u' ') {
      text.remove_prefix(1);
    }
  }
  return pieces;
}

// The combo box's prefix search: an item that begins with the text,
// ignoring case.
bool PrefixFound(const std::vector<std::u16string>& list, std::u16string_view text) {
  // The direction matters: "Work" counts as found once "Workshop" is listed, but "Workshop" is
  // still added after "Work". The list therefore depends on the order of the appointments.
  std::u16string lower = ToLower(text);
  return std::any_of(list.begin(), list.end(),
                     [&](const std::u16string& item) { return ToLower(item).starts_with(lower); });
}

}  // namespace

std::optional<CalendarBoundary> FindCalendarBoundary(CalendarConnection& connection,
                                                     StartsOnly startsOnly, BoundaryForm form) {
  // Read once, so that the filter, the comparison and today's midnight agree even if the day
  // changes during the search.
  const SystemTime now = platform::GetLocalTime();
  OpenScope scope(connection);
  std::optional<platform::PoomItems> items = UpcomingItems(connection, now);
  if (!items) {
    return std::nullopt;
  }
  SystemTime midnight = now;
  midnight.hour = midnight.minute = midnight.second = midnight.milliseconds = 0;
  return ScanItems(*items, startsOnly, Comparison(platform::SystemTimeToFileTime(now), form),
                   platform::SystemTimeToFileTime(midnight));
}

void CheckCalendarSwitch(CalendarConnection& connection) {
  const SystemTime now = platform::GetLocalTime();
  if (ReadGlobalValue(keys::kSwitchCalendar) == u"0") {
    return;
  }
  const bool modeAllows =
      ModeValue(ReadGlobalValue(keys::kDefaultMode), keys::kSwitchCalendar) != u"0";
  if (!modeAllows && !HoldsCalendar(ReadGlobalValue(keys::kSwitchOption))) {
    return;
  }
  std::optional<CalendarBoundary> boundary =
      FindCalendarBoundary(connection, StartsOnly::No, BoundaryForm::DueCheck);
  if (!boundary || !SameMinute(boundary->time, now)) {
    return;
  }
  if (!modeAllows) {
    FreeHoldAtEnd(*boundary);
    return;
  }
  RunRulePass(*boundary);
  if (boundary->kind == BoundaryKind::End) {
    // An appointment that begins in the minute another ended.
    std::optional<CalendarBoundary> next =
        FindCalendarBoundary(connection, StartsOnly::Yes, BoundaryForm::DueCheck);
    if (next && SameMinute(next->time, now)) {
      RunRulePass(*next);
    }
  }
}

std::vector<std::u16string> ListCalendarCategories(CalendarConnection& connection) {
  // The empty item is there from the start, so a calendar that cannot be opened still gives a list
  // with one choice.
  std::vector<std::u16string> list{u""};
  OpenScope scope(connection);
  std::optional<platform::PoomFolder> folder = connection.Folder(platform::OutlookFolder::Calendar);
  std::optional<platform::PoomItems> items = folder ? folder->Items() : std::nullopt;
  if (!items) {
    return list;
  }
  SystemTime newYear = platform::GetLocalTime();
  newYear.month = 1;
  newYear.day = 1;
  std::optional<platform::PoomItems> thisYear =
      items->Restrict(Format(u"[Start] >=\"%s\"", {platform::FormatShortDate(newYear)}));
  std::optional<int> count = thisYear ? thisYear->Count() : std::nullopt;
  // The limit counts appointments, not categories; one appointment can add several. Without a
  // count the loop does not run.
  for (int i = 1; count && i <= std::min(*count, kMaxCategoryItems); ++i) {
    std::optional<platform::PoomItem> item = thisYear->Item(i);
    std::optional<platform::PoomAppointment> appointment =
        item ? item->QueryAppointment() : std::nullopt;
    std::optional<std::u16string> categories =
        appointment ? appointment->Categories() : std::nullopt;
    if (!categories) {
      // An unreadable appointment ends the reading, and the categories gathered so far are
      // returned.
      break;
    }
    for (std::u16string_view piece : SplitCategories(*categories)) {
      if (!piece.empty() && !PrefixFound(list, piece)) {
        list.emplace_back(piece);
      }
    }
  }
  return list;
}

}  // namespace kiv
