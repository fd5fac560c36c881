/*
 * Reads calendar text line by line and builds a copy in which each BEGIN has its END, before a
 * parser sees it. ReadCalendarFrame cuts the lines and numbers them from 1, FrameReader::Line
 * keeps a stack of open components and copies what lies inside them, and Finish hands the copy
 * over with notes on what was left out or closed. Text that does not begin as a calendar, nests
 * too deep or ends with a component open throws CalendarError.
 */
#include "emulator/import/ical_structure.h"
#include "emulator/base/ascii_text.h"

#include <algorithm>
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

// Expects the line in upper case already. A semicolon after the name starts parameters.
bool IsRuleLine(std::string_view upper) {
  return upper.starts_with("RRULE:") || upper.starts_with("RRULE;") ||
         upper.starts_with("EXRULE:") || upper.starts_with("EXRULE;");
}

// A rule's value is no text: "\;" there is a separator written as text.
std::string WithoutRuleEscapes(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Drops a backslash only before ';' or ',': "FREQ=DAILY\;COUNT=3" becomes
    // "FREQ=DAILY;COUNT=3". One at the very end stays.
    if (raw[i] != '\\' || i + 1 == raw.size() || (raw[i + 1] != ';' && raw[i + 1] != ',')) {
      out.push_back(raw[i]);
    }
  }
  return out;
}

struct Open {
  std::string name;
  int line = 0;
};

// Lines must come in file order, and Finish only once at the end, since it moves the frame out.
class FrameReader {
 public:
  void Line(std::string_view raw, int number);
  CalendarFrame Finish();

 private:
  void End(const std::string& name, std::string_view raw, int number);
  void Stray(int number);

  CalendarFrame m_frame;
  std::vector<Open> m_open;
  bool m_seenCalendar = false;
  bool m_inStray = false;  // folded lines go with the stray line before them
  bool m_inRule = false;
};

void FrameReader::Stray(int number) {
  FrameNotes& notes = m_frame.notes;
  notes.firstStrayLine = notes.strayLines++ == 0 ? number : notes.firstStrayLine;
  m_inStray = true;
}

// Needs at least one open component; Line sees to that before calling.
void FrameReader::End(const std::string& name, std::string_view raw, int number) {
  if (m_open.back().name == name) {
    m_open.pop_back();
    m_frame.text.append(raw).append("\n");
    return;
  }
  if (m_frame.notes.wrongEnds++ == 0) {
    m_frame.notes.firstWrongEnd = number;
    m_frame.notes.firstWrongEndText = std::string(StripLineEnd(raw).substr(0, 40));
  }
  auto outer = std::find_if(m_open.rbegin(), m_open.rend(),
                            [&](const Open& open) { return open.name == name; });
  // With VCALENDAR, VEVENT and VALARM open, END:VEVENT keeps 1 and closes two. A name that is not
  // open closes just the innermost.
  size_t keep = outer == m_open.rend() ? m_open.size() - 1 : m_open.rend() - outer - 1;
  while (m_open.size() > keep) {
    m_frame.text += "END:" + m_open.back().name + "\r\n";
    m_open.pop_back();
  }
}

void FrameReader::Line(std::string_view raw, int number) {
  std::string line = AsciiUpper(StripLineEnd(raw));
  if (line.empty()) {
    return;
  }
  // Tested on the raw text and before the stray state is reset, because a folded line shares the
  // fate of the line it continues.
  if (raw.starts_with(' ') || raw.starts_with('\t')) {
    if (!m_open.empty() && !m_inStray) {
      m_frame.text.append(m_inRule ? WithoutRuleEscapes(raw) : std::string(raw)).append("\n");
    }
    return;
  }
  m_inStray = false;
  m_inRule = IsRuleLine(line);
  if (!m_seenCalendar && line != "BEGIN:VCALENDAR") {
    throw CalendarError("not an iCalendar file: line " + std::to_string(number) +
                        " is not BEGIN:VCALENDAR");
  }
  if (line.starts_with("BEGIN:")) {
    m_seenCalendar = true;
    m_open.push_back({line.substr(6), number});
    // The new component is already on the stack, so the ninth level is the first to throw.
    if (m_open.size() > kMaxNesting) {
      throw CalendarError("line " + std::to_string(number) + ": components nested deeper than " +
                          std::to_string(kMaxNesting));
    }
  } else if (m_open.empty()) {
    // Text after the last END is counted in the notes and left out of the copy.
    Stray(number);
    return;
  } else if (line.starts_with("END:")) {
    End(line.substr(4), raw, number);
    return;
  }
  m_frame.text.append(m_inRule ? WithoutRuleEscapes(raw) : std::string(raw)).append("\n");
}

CalendarFrame FrameReader::Finish() {
  if (!m_seenCalendar) {
    throw CalendarError("not an iCalendar file: it is empty");
  }
  if (!m_open.empty()) {
    // Names the innermost open component, the one last begun.
    throw CalendarError("the file is truncated: BEGIN:" + m_open.back().name + " on line " +
                        std::to_string(m_open.back().line) + " is never closed");
  }
  return std::move(m_frame);
}

}  // namespace

CalendarFrame ReadCalendarFrame(std::string_view text) {
  // A UTF-8 byte order mark would keep the first line from equalling BEGIN:VCALENDAR.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  FrameReader reader;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    reader.Line(raw, ++number);
  }
  return reader.Finish();
}

}  // namespace emulator
