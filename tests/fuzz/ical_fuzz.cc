// Input: the bytes of a calendar. Expanding it either gives occurrences
// inside the window, in start order and within the caps, or a one-line
// error; never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emulator/import/ical_expand.h"
#include "platform/clock.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // As an import in December 2026 asks.
  static const emulator::ExpansionWindow window{
      platform::SystemTimeToFileTime({2026, 11, 0, 15, 0, 0, 0, 0}),
      platform::SystemTimeToFileTime({2028, 1, 0, 20, 0, 0, 0, 0})};
  try {
    emulator::CalendarExpansion result = emulator::ExpandCalendar(text, window);
    Check(result.appointments.size() <= emulator::kMaxImportedAppointments);
    for (size_t i = 0; i < result.appointments.size(); ++i) {
      Check(result.appointments[i].start < window.to);
      Check(i == 0 || result.appointments[i - 1].start <= result.appointments[i].start);
    }
  } catch (const emulator::CalendarError& error) {
    Check(std::string_view(error.what()).find('\n') == std::string_view::npos);
  }
  return 0;
}
