/*
 * Brings calendar text into the device's store, removes it again by file name or event UID, and
 * lists what the store holds for a span of time. An import works out a window around today,
 * expands the text within it, marks each appointment with its source and hands them all to the
 * store in one call. The counts made on the way stay in the result, from which the message and the
 * JSON are built. Listing goes through the Pocket Outlook interface instead. A store that cannot
 * be written raises CalendarError, while one that cannot be listed gives no value.
 */
#include "emulator/import/calendar_import.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "emulator/import/ical_limits.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/pocket_outlook.h"

namespace emulator {

namespace {

using platform::FileTime;

// One day in FileTime's units of 100 nanoseconds.
constexpr FileTime kDay = 864'000'000'000;
constexpr int kDaysBack = 31;
constexpr int kDaysAhead = 400;

// Keeps the first 16 characters, so "2026-12-16 08:00:05" becomes "2026-12-16 08:00". Callers that
// want the date alone cut this to 10.
std::string Minutes(FileTime time) {
  return platform::emulated::FormatDeviceTime(time).substr(0, 16);
}

// Only adds an "s", so the word must form its plural that way: "1 event", "0 events", "3 END
// lines".
std::string Plural(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// "; skipped 2 events: 1 without a start, 1 cancelled".
std::string Reasons(const char* what, const std::vector<std::pair<int, std::string>>& counts) {
  std::string text;
  int total = 0;
  for (const auto& [count, why] : counts) {
    if (count > 0) {
      // The total is still 0 at the first reason given, which therefore follows the colon with a
      // space, and later ones follow a comma. It must be raised only after this line.
      text += (total == 0 ? " " : ", ") + std::to_string(count) + " " + why;
      total += count;
    }
  }
  // With all counts at zero the whole clause vanishes, its "; " included, so callers can append
  // the result unconditionally.
  return total == 0 ? "" : "; " + std::string(what) + " " + Plural(total, "event") + ":" + text;
}

// Keeps two outcomes apart: events that were skipped, and events of which the first occurrence was
// kept because their rule could not be expanded or was too dense.
std::string SkippedText(const CalendarExpansion& e) {
  return Reasons("skipped",
                 {{e.noStart, "without a start"},
                  {e.outsideYears, "outside the years the device keeps"},
                  {e.tooManyOccurrences,
                   "with more than " + std::to_string(kMaxOccurrencesPerEvent) + " occurrences"},
                  {e.cancelled, "cancelled"}}) +
         Reasons(
             "only the first occurrence of",
             {{e.badRule, "with a recurrence rule or date that cannot be expanded"},
              {e.denseRule, "with a rule of more than " + std::to_string(kMaxInstancesPerPeriod) +
                                " occurrences in one period"}});
}

// Tells how the text was read despite its oddities. Of stray lines and mismatched ends it gives
// the count and only the first line's number, to keep the message short.
std::string ReadThroughText(const CalendarExpansion& e) {
  std::string text;
  if (e.superseded > 0) {
    text += "; " + Plural(e.superseded, "older version") + " of an event left out";
  }
  const FrameNotes& frame = e.frame;
  if (frame.strayLines > 0) {
    text += "; " + Plural(frame.strayLines, "line") +
            " outside BEGIN:VCALENDAR left out (from line " + std::to_string(frame.firstStrayLine) +
            ")";
  }
  if (frame.wrongEnds > 0) {
    text += "; " + Plural(frame.wrongEnds, "END line") +
            " of another component read as the end of the open one (line " +
            std::to_string(frame.firstWrongEnd) + ": " + frame.firstWrongEndText + ")";
  }
  return text;
}

// Gives no value if the date is missing or cannot be converted, so the caller has one case to
// check.
std::optional<FileTime> ToFileTime(std::optional<platform::OleDate> date) {
  std::optional<platform::SystemTime> time =
      date ? platform::OleDateToSystemTime(*date) : std::nullopt;
  return time ? std::optional<FileTime>(platform::SystemTimeToFileTime(*time)) : std::nullopt;
}

std::optional<Occurrence> ReadOccurrence(const platform::PoomItem& item) {
  std::optional<platform::PoomAppointment> appointment = item.QueryAppointment();
  if (!appointment) {
    return std::nullopt;
  }
  std::optional<FileTime> start = ToFileTime(appointment->Start());
  std::optional<FileTime> end = ToFileTime(appointment->End());
  if (!start || !end) {
    return std::nullopt;
  }
  return Occurrence{*start,
                    *end,
                    appointment->AllDayEvent().value_or(false),
                    appointment->BusyStatus().value_or(0),
                    appointment->Categories().value_or(u""),
                    appointment->Subject().value_or(u"")};
}

}  // namespace

ExpansionWindow ImportWindow(FileTime deviceNow) {
  FileTime today = deviceNow / kDay * kDay;
  // The end is exclusive, so one more day is added to keep the 400th whole. On 2026-12-16 the
  // window runs from 2026-11-15 to the midnight that ends 2028-01-20.
  return {today - kDaysBack * kDay, today + (kDaysAhead + 1) * kDay};
}

CalendarImport ImportCalendar(std::string_view text, std::u16string_view source) {
  CalendarImport result;
  result.window = ImportWindow(platform::emulated::DeviceNow());
  result.expansion = ExpandCalendar(text, result.window);
  // The source must be set before the store is written, because DeleteImportedFile later finds the
  // appointments by it.
  for (platform::emulated::Appointment& appointment : result.expansion.appointments) {
    appointment.source = source;
  }
  // With nothing to add the store is not touched, and both replacement counts stay 0. The
  // expansion's counts still tell why nothing came of the text.
  if (result.expansion.appointments.empty()) {
    return result;
  }
  std::optional<platform::emulated::ImportReplaced> replaced =
      platform::emulated::ReplaceImported(result.expansion.appointments);
  // No value means that the write failed, which is different from a write that replaced nothing.
  if (!replaced) {
    throw CalendarError("the device's calendar could not be written; nothing was imported");
  }
  result.replacedEvents = replaced->replacedEvents;
  result.removed = replaced->removed;
  return result;
}

namespace {

// Shared by both ways of removing. Finding nothing to remove is a normal answer of 0, and only a
// missing value, a failed write, throws.
int RemoveImported(platform::emulated::ImportedBy by, std::u16string_view value) {
  std::optional<int> removed = platform::emulated::DeleteImported(by, value);
  if (!removed) {
    throw CalendarError("the device's calendar could not be written; nothing was removed");
  }
  return *removed;
}

}  // namespace

int DeleteImportedFile(std::u16string_view source) {
  return RemoveImported(platform::emulated::ImportedBy::File, source);
}

int DeleteImportedEvent(std::u16string_view uid) {
  return RemoveImported(platform::emulated::ImportedBy::Uid, uid);
}

std::string FormatImport(const CalendarImport& result) {
  const CalendarExpansion& e = result.expansion;
  // The window's end is the midnight after the last day, so a day is taken off before it is shown.
  // Otherwise the message would name a day that is not covered.
  std::string text = "added " + Plural(static_cast<int>(e.appointments.size()), "appointment") +
                     " from " + Plural(e.events, "event") + " (occurrences from " +
                     Minutes(result.window.from).substr(0, 10) + " to " +
                     Minutes(result.window.to - kDay).substr(0, 10) + ")";
  // This clause and the following ones appear only when their count is above zero, so a plain
  // import gives one short sentence.
  if (result.replacedEvents > 0) {
    text += "; " + Plural(result.replacedEvents, "event") + " already here replaced (" +
            Plural(result.removed, "appointment") + " removed)";
  }
  if (e.outsideWindow > 0) {
    text += "; " + Plural(e.outsideWindow, "event") + " outside those days";
  }
  return text + SkippedText(e) + ReadThroughText(e);
}

// Unlike the message, this gives the counts even when they are zero, so a reader finds the same
// keys after each import.
nlohmann::json ImportJson(const CalendarImport& result) {
  const CalendarExpansion& e = result.expansion;
  return {{"added", e.appointments.size()},
          {"events", e.events},
          {"from", Minutes(result.window.from).substr(0, 10)},
          {"to", Minutes(result.window.to - kDay).substr(0, 10)},
          {"outsideWindow", e.outsideWindow},
          {"replacedEvents", result.replacedEvents},
          {"removed", result.removed},
          {"skipped",
           {{"noStart", e.noStart},
            {"outsideYears", e.outsideYears},
            {"tooManyOccurrences", e.tooManyOccurrences},
            {"cancelled", e.cancelled}}},
          {"firstOccurrenceOnly", {{"badRule", e.badRule}, {"denseRule", e.denseRule}}},
          {"olderVersions", e.superseded},
          {"linesLeftOut", e.frame.strayLines},
          {"wrongEnds", e.frame.wrongEnds},
          {"message", FormatImport(result)}};
}

std::optional<std::vector<Occurrence>> ListOccurrences(FileTime from, FileTime to) {
  std::optional<platform::PoomApplication> app = platform::PoomApplication::Create();
  if (!app || !app->Logon()) {
    return std::nullopt;
  }
  std::optional<platform::PoomFolder> folder =
      app->GetDefaultFolder(platform::OutlookFolder::Calendar);
  std::optional<platform::PoomItems> items = folder ? folder->Items() : std::nullopt;
  // With recurrences included, each occurrence of a series is an item of its own. The sort by
  // start gives the order that the result keeps.
  if (!items || !items->SetIncludeRecurrences(true) ||
      !items->Sort(u"[Start]", platform::SortOrder::Ascending)) {
    return std::nullopt;
  }
  std::vector<Occurrence> list;
  // A count that cannot be read is taken as 0 and gives an empty list, not a missing one.
  int count = items->Count().value_or(0);
  // Items are numbered from 1, so the loop includes count itself.
  for (int i = 1; i <= count; ++i) {
    std::optional<platform::PoomItem> item = items->Item(i);
    std::optional<Occurrence> occurrence = item ? ReadOccurrence(*item) : std::nullopt;
    // An appointment that only touches the span is left out: from 10:00 on, 09:00 to 10:00 does
    // not count. The second test on the start keeps one without length, such as 10:00 to 10:00,
    // which the first would drop.
    if (occurrence && occurrence->start < to &&
        (occurrence->end > from || occurrence->start >= from)) {
      list.push_back(std::move(*occurrence));
    }
  }
  app->Logoff();
  return list;
}

std::string FormatOccurrence(const Occurrence& o) {
  return Minutes(o.start) + "  " + Minutes(o.end) + "  busy " + std::to_string(o.busyStatus) +
         "  " + platform::WideToMultiByte(o.categories) + "  " +
         platform::WideToMultiByte(o.subject);
}

nlohmann::json OccurrencesJson(const std::vector<Occurrence>& occurrences) {
  // Made an array from the start, so that no occurrences give [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const Occurrence& o : occurrences) {
    list.push_back({{"start", Minutes(o.start)},
                    {"end", Minutes(o.end)},
                    {"allDay", o.allDay},
                    {"busy", o.busyStatus},
                    {"categories", platform::WideToMultiByte(o.categories)},
                    {"subject", platform::WideToMultiByte(o.subject)}});
  }
  return list;
}

}  // namespace emulator
