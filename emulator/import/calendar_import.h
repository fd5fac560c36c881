// Importing calendar files into the device's store and listing what the
// programs will see of it: kivdevice and the web screen call these.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/import/ical_expand.h"
#include "platform/clock.h"

namespace emulator {

// The occurrences an import stores, around the device's today: 31 days back
// and 400 days ahead. Ahead covers the longest `clock advance` (366 days)
// and any preview with a month to spare, and shows every yearly series at
// least once; back keeps what the clock has just passed. An endless daily
// series thus gives 431 appointments, not an unbounded number.
ExpansionWindow ImportWindow(platform::FileTime deviceNow);

struct CalendarImport {
  ExpansionWindow window;
  CalendarExpansion expansion;  // its appointments are now in the store
  int replacedEvents = 0;       // events that were here already (by UID)
  int removed = 0;              // their occurrences that gave way
};

// Expands the text and adds every occurrence in one transaction, or none;
// an event that is here already (the same UID) is replaced, not doubled.
// source: the file's name, by which its appointments can go again.
// Throws CalendarError with a one-line message.
CalendarImport ImportCalendar(std::string_view text, std::u16string_view source);

// Removes the appointments imported from the file of that name, or the
// occurrences of one imported event; how many. Throws CalendarError when
// the store cannot be written.
int DeleteImportedFile(std::u16string_view source);
int DeleteImportedEvent(std::u16string_view uid);

// "added 12 appointments from 3 events (occurrences from 2026-11-15 to
// 2028-01-20); skipped 1 event: 1 with a recurrence libical refuses".
std::string FormatImport(const CalendarImport& result);
nlohmann::json ImportJson(const CalendarImport& result);

struct Occurrence {
  platform::FileTime start = 0;  // local device time
  platform::FileTime end = 0;
  bool allDay = false;
  int busyStatus = 2;
  std::u16string categories;
  std::u16string subject;
};

// The appointments and occurrences of series that overlap [from, to), in
// start order, as the programs' calendar interface hands them out; none
// when the device has no calendar store.
std::optional<std::vector<Occurrence>> ListOccurrences(platform::FileTime from,
                                                       platform::FileTime to);

// "YYYY-MM-DD HH:MM  YYYY-MM-DD HH:MM  busy N  categories  subject".
std::string FormatOccurrence(const Occurrence& occurrence);
nlohmann::json OccurrencesJson(const std::vector<Occurrence>& occurrences);

}  // namespace emulator
