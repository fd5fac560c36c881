#include "emulator/import/ical_structure.h"
#include "emulator/base/ascii_text.h"

#include <string>
#include <vector>

#include "emulator/import/ical_expand.h"
#include "emulator/import/ical_limits.h"

namespace emulator {

namespace {

std::string_view StripLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

struct Open {
  std::string name;
  int line = 0;
};

}  // namespace

void CheckCalendarStructure(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::vector<Open> open;
  bool seenCalendar = false;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    std::string line = AsciiUpper(StripLineEnd(raw));
    if (line.empty() || raw.starts_with(' ') || raw.starts_with('\t')) {
      continue;
    }
    if (!seenCalendar && line != "BEGIN:VCALENDAR") {
      throw CalendarError("not an iCalendar file: line " + std::to_string(number) +
                          " is not BEGIN:VCALENDAR");
    }
    if (line.starts_with("BEGIN:")) {
      seenCalendar = true;
      open.push_back({line.substr(6), number});
      if (open.size() > kMaxNesting) {
        throw CalendarError("line " + std::to_string(number) + ": components nested deeper than " +
                            std::to_string(kMaxNesting));
      }
    } else if (line.starts_with("END:")) {
      if (open.empty() || open.back().name != line.substr(4)) {
        throw CalendarError(
            "line " + std::to_string(number) + ": " + line +
            (open.empty() ? " closes nothing" : " does not close BEGIN:" + open.back().name));
      }
      open.pop_back();
    } else if (open.empty()) {
      throw CalendarError("line " + std::to_string(number) + " lies outside BEGIN:VCALENDAR");
    }
  }
  if (!seenCalendar) {
    throw CalendarError("not an iCalendar file: it is empty");
  }
  if (!open.empty()) {
    throw CalendarError("the file is truncated: BEGIN:" + open.back().name + " on line " +
                        std::to_string(open.back().line) + " is never closed");
  }
}

}  // namespace emulator
