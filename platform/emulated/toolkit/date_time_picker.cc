// "SysDateTimePick32" as a time picker with spin buttons: fields of hours,
// minutes and seconds shown in a format such as "HH:mm".
#include <algorithm>

#include "platform/controls.h"
#include "platform/emulated/toolkit/control_base.h"
#include "platform/emulated/toolkit/controls_internal.h"

namespace platform::emulated {

namespace {

// Turns a format string into pieces of digits and plain text, and lets taps, arrow keys and typed
// digits change the hour, minute or second. What is shown, where taps land and the order of the
// fields come from m_format and m_time through Pieces(), so they agree. Changes by the user end in
// Set(), which stores the value, rewrites the text and notifies the parent. SetTime() and
// SetFormat() come from the program and only refresh the text. The functions at the end of the
// file reach the control through its window handle.
enum class Field { Hour, Minute, Second };

// A stretch of the shown text. The field is empty for separators, which can be neither selected
// nor changed.
struct Piece {
  std::u16string text;
  std::optional<Field> field;
};

class DateTimePicker : public TextControl {
 public:
  explicit DateTimePicker(uint32_t style) : TextControl(style), m_time(GetLocalTime()) {}

  void Tap(Hwnd hwnd, Point client, uint32_t, TapKind) override {
    Rect rect = GetClientRect(hwnd);
    if (Fields().empty()) {
      return;
    }
    // The spin buttons take the rightmost 16 scaled pixels and act on the current field. In a
    // control 21 pixels high the halves meet at 21 / 2 = 10, so y = 9 steps up and y = 10 steps
    // down.
    if ((style() & DTS_UPDOWN) != 0 && client.x >= rect.right - ScaleForDpi(16)) {
      Step(hwnd, client.y < rect.bottom / 2 ? 1 : -1);
      return;
    }
    m_field = FieldNearest(client.x);
    // A half-typed number belongs to the field being left; without this its digit would join the
    // next one typed.
    m_typed.clear();
    MarkDirty(hwnd);
  }

  void Key(Hwnd hwnd, uint32_t virtualKey) override {
    std::vector<Field> fields = Fields();
    // Left and right follow the order of the format, not of the enum. They stop at the first and
    // last field instead of wrapping, and the checks against end() also cover a format without
    // fields.
    auto at = std::find(fields.begin(), fields.end(), m_field);
    if (virtualKey == VK_UP || virtualKey == VK_DOWN) {
      Step(hwnd, virtualKey == VK_UP ? 1 : -1);
    } else if (virtualKey == VK_RIGHT && at != fields.end() && at + 1 != fields.end()) {
      m_field = *(at + 1);
    } else if (virtualKey == VK_LEFT && at != fields.end() && at != fields.begin()) {
      m_field = *(at - 1);
    }
    m_typed.clear();
  }

  // Two digits set the field and move to the next one.
  void Char(Hwnd hwnd, char16_t c) override {
    // Anything but a digit must stop here, as std::stoi throws on text it can't convert.
    if (c < u'0' || c > u'9') {
      return;
    }
    m_typed.push_back(c);
    int value = std::stoi(std::string(m_typed.begin(), m_typed.end()));
    // A second digit that makes the number too large starts a new one. Typing 2 then 7 in the
    // hours gives 27, above 23, so the field becomes 7.
    if (value > Largest(m_field)) {
      m_typed = std::u16string(1, c);
      value = c - u'0';
    }
    Set(hwnd, m_field, value);
    // Moves on as soon as no further digit could fit. In the hours a 3 moves at once, since 30 is
    // above 23, while a 1 waits because 10 is allowed. On the last field VK_RIGHT has nowhere to
    // go, and the next digit starts a fresh number there.
    if (m_typed.size() == 2 || value * 10 > Largest(m_field)) {
      m_typed.clear();
      Key(hwnd, VK_RIGHT);
    }
  }

  uint32_t ColourMessage() const override { return 0; }

  void Describe(Hwnd hwnd, ControlSnapshot& snapshot) const override {
    TextControl::Describe(hwnd, snapshot);
    // The text is built anew because the constructor never calls Show(), so a picker just made may
    // not have its time stored as text yet.
    snapshot.text.clear();
    for (const Piece& piece : Pieces()) {
      snapshot.text += piece.text;
    }
    snapshot.format = m_format;
    snapshot.pieces = Layout();
    // Without focus no piece is marked, but m_field is kept, so the same field is marked again
    // when focus returns.
    if (!snapshot.focused) {
      for (TextPiece& piece : snapshot.pieces) {
        piece.current = false;
      }
    }
  }

  bool SetFormat(Hwnd hwnd, std::u16string_view format) {
    m_format = std::u16string(format);
    std::vector<Field> fields = Fields();
    // The current field must be one the format shows. Going from "HH:mm:ss" with the seconds
    // current to "HH:mm" selects the hours. A format with no fields leaves m_field alone.
    if (!fields.empty() && std::find(fields.begin(), fields.end(), m_field) == fields.end()) {
      m_field = fields.front();
    }
    Show(hwnd);
    return true;
  }

  SystemTime Time() const { return m_time; }

  // A time out of range is refused whole and the old one stays. Unlike Set(), this doesn't notify
  // the parent.
  bool SetTime(Hwnd hwnd, const SystemTime& time) {
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 59 || time.month < 1 || time.month > 12) {
      return false;
    }
    m_time = time;
    Show(hwnd);
    return true;
  }

  void Show(Hwnd hwnd) {
    std::u16string shown;
    for (const Piece& piece : Pieces()) {
      shown += piece.text;
    }
    SetText(hwnd, shown);
  }

 private:
  static int Largest(Field field) { return field == Field::Hour ? 23 : 59; }

  int& Value(Field field) {
    return field == Field::Hour     ? m_time.hour
           : field == Field::Minute ? m_time.minute
                                    : m_time.second;
  }

  // Doesn't check the value, so callers must pass one between 0 and Largest(field). The parent is
  // told last, when the time and the text are already new, and also when the value is the same as
  // before.
  void Set(Hwnd hwnd, Field field, int value) {
    Value(field) = value;
    Show(hwnd);
    NmDateTimeChange change;
    change.hdr.code = DTN_DATETIMECHANGE;
    change.time = m_time;
    NotifyParent(hwnd, change.hdr);
  }

  void Step(Hwnd hwnd, int by) {
    int span = Largest(m_field) + 1;
    // Adding the span keeps the left side of % from going negative: hour 0 stepped down is (0 - 1
    // + 24) % 24 = 23. Minute 59 stepped up becomes 0 and the hour doesn't change.
    Set(hwnd, m_field, (Value(m_field) + by + span) % span);
  }

  std::vector<Piece> Pieces() const {
    std::vector<Piece> pieces;
    for (size_t i = 0; i < m_format.size();) {
      char16_t c = m_format[i];
      size_t run = 1;
      // Equal characters next to each other form one piece, so "HH:mm" splits into "HH", ":" and
      // "mm".
      while (i + run < m_format.size() && m_format[i + run] == c) {
        ++run;
      }
      std::optional<Field> field;
      int value = 0;
      if (c == u'H' || c == u'h') {
        field = Field::Hour;
        // Lower case counts from 1 to 12: hour 0 gives 11 % 12 + 1 = 12, and hour 13 gives 24 % 12
        // + 1 = 1.
        value = c == u'H' ? m_time.hour : (m_time.hour + 11) % 12 + 1;
      } else if (c == u'm') {
        field = Field::Minute;
        value = m_time.minute;
      } else if (c == u's') {
        field = Field::Second;
        value = m_time.second;
      }
      if (field) {
        std::string digits = std::to_string(value);
        // A doubled letter pads to two digits, so 9 shows as "09" for "HH" and as "9" for "H".
        if (run >= 2 && digits.size() < 2) {
          digits.insert(digits.begin(), '0');
        }
        pieces.push_back(Piece{std::u16string(digits.begin(), digits.end()), field});
      } else {
        pieces.push_back(Piece{m_format.substr(i, run), std::nullopt});
      }
      i += run;
    }
    return pieces;
  }

  // Where the screen draws each piece: after a small margin, a cell per
  // digit and a narrower one per other character. Taps are read against
  // the same cells.
  std::vector<TextPiece> Layout() const {
    std::vector<TextPiece> laid;
    int x = ScaleForDpi(2);
    for (const Piece& piece : Pieces()) {
      int width = 0;
      for (char16_t c : piece.text) {
        width += ScaleForDpi(c >= u'0' && c <= u'9' ? 6 : 3);
      }
      // Exactly one entry per piece, in the same order: FieldNearest() uses one index for both
      // lists. An empty field never equals m_field, so separators are never current.
      laid.push_back({piece.text, x, x + width, piece.field.has_value(), piece.field == m_field});
      x += width;
    }
    return laid;
  }

  // The field drawn at x, or the one drawn nearest to it.
  Field FieldNearest(int x) const {
    std::vector<Piece> pieces = Pieces();
    std::vector<TextPiece> laid = Layout();
    std::optional<Field> best;
    int bestDistance = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (!pieces[i].field) {
        continue;
      }
      // The right edge lies outside the cell, hence the + 1: with right = 14, x = 13 is at
      // distance 0 and x = 14 at 1. On equal distances the earlier field wins, because the
      // comparison below is strict.
      int distance = x < laid[i].left ? laid[i].left - x : std::max(0, x - laid[i].right + 1);
      if (!best || distance < bestDistance) {
        best = pieces[i].field;
        bestDistance = distance;
      }
    }
    return best.value_or(m_field);
  }

  std::vector<Field> Fields() const {
    std::vector<Field> fields;
    for (const Piece& piece : Pieces()) {
      if (piece.field) {
        fields.push_back(*piece.field);
      }
    }
    return fields;
  }

  SystemTime m_time;
  std::u16string m_format = u"H:mm:ss";
  Field m_field = Field::Hour;
  // Digits typed so far for the current field, at most one between key presses, since Char()
  // clears it once a number is complete.
  std::u16string m_typed;
};

}  // namespace

std::shared_ptr<Control> MakeDateTimePicker(uint32_t style) {
  return std::make_shared<DateTimePicker>(style);
}

}  // namespace platform::emulated

namespace platform {

using emulated::DateTimePicker;
using emulated::WithControl;

bool DateTimeSetFormat(Hwnd picker, std::u16string_view format) {
  return WithControl<DateTimePicker>(
      picker, false, [&](DateTimePicker& view) { return view.SetFormat(picker, format); });
}

std::optional<SystemTime> DateTimeGetSystemTime(Hwnd picker) {
  return WithControl<DateTimePicker>(picker, std::optional<SystemTime>(), [](DateTimePicker& view) {
    return std::optional(view.Time());
  });
}

bool DateTimeSetSystemTime(Hwnd picker, const SystemTime& time) {
  return WithControl<DateTimePicker>(
      picker, false, [&](DateTimePicker& view) { return view.SetTime(picker, time); });
}

}  // namespace platform
