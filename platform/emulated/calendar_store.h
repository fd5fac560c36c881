// The emulated device's calendar: appointments kept in device.db. Every
// change is announced to the windows whose database requests are open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace platform::emulated {

struct Appointment {
  std::u16string subject;
  FileTime start = 0;  // local device time
  FileTime end = 0;
  bool allDay = false;
  int busyStatus = 2;         // 0 free, 1 tentative, 2 busy, 3 out of office
  std::u16string categories;  // "Work, Personal"
};

// Its object id; none without a device.
std::optional<int64_t> AddAppointment(const Appointment& appointment);
// False when there is no such appointment.
bool DeleteAppointment(int64_t oid);

// Requests of live processes still open on the appointments database.
int CountCalendarRequests();

}  // namespace platform::emulated
