// Switches driven by the calendar: the next start or end of an appointment,
// the check run at every scheduled wake-up, and the categories in use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/pocket_outlook.h"

namespace kiv {

// The calendar store's application object between open and close; every
// operation opens its own and closes it before returning.
class CalendarConnection {
 public:
  CalendarConnection();
  CalendarConnection(const CalendarConnection&) = delete;
  CalendarConnection& operator=(const CalendarConnection&) = delete;
  ~CalendarConnection();

  bool Open();
  void Close();
  bool isOpen() const;
  // A folder of the store; none unless open.
  std::optional<platform::PoomFolder> Folder(platform::OutlookFolder folder) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

enum class BoundaryKind { Start = 1, End = 2 };
enum class StartsOnly { No, Yes };

struct CalendarBoundary {
  platform::SystemTime time;
  BoundaryKind kind = BoundaryKind::Start;
  int busyStatus = 0;
  std::u16string categories;
};

// What the due check wants to know of the appointment behind a boundary.
// Asking for it selects the due-check form (times compared to the minute);
// without it the scheduling form compares times as they are.
enum class BoundaryForm { Scheduling, DueCheck };

// The next start (or, unless startsOnly, end) of an appointment from now
// on; none when the store fails or nothing lies ahead in its first 31 items.
std::optional<CalendarBoundary> FindCalendarBoundary(CalendarConnection& connection,
                                                     StartsOnly startsOnly, BoundaryForm form);

// Run at every scheduled wake-up before the time check.
void CheckCalendarSwitch(CalendarConnection& connection);

// The categories of this year's appointments, "" first (any category), each
// once; what the settings editor's combo box is filled with.
std::vector<std::u16string> ListCalendarCategories(CalendarConnection& connection);

}  // namespace kiv
