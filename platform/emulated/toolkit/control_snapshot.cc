/*
 * Turns one snapshot into UTF-8 text for people and for comparison: a line for the control itself,
 * then an indented line for each column and each item. Flags and indices are added only when they
 * are set or not negative, so an ordinary control gives a short line. Scroll position, caret,
 * popup, text limit, pieces and images are not printed. Two snapshots that differ only in those
 * give the same text, and a comparison has to check them separately.
 */
#include "platform/emulated/toolkit/control_snapshot.h"

#include <cstdio>

#include "platform/codepage.h"

namespace platform::emulated {

namespace {

// Quotes and backslashes get a backslash in front, so the end of the text stays recognisable. A
// line feed becomes a space, because each column and item must stay on its own line.
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : WideToMultiByte(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c == '\n' ? ' ' : c;
  }
  return out + "\"";
}

// The digits are a minimum width filled with zeros: 0xFF00 with six digits gives 0x00FF00. The
// buffer has room for the prefix, the eight digits a 32-bit value can need and the terminator.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

std::string DescribeSnapshot(const ControlSnapshot& snapshot) {
  const Rect& r = snapshot.screenRect;
  std::string out = "[" + std::to_string(static_cast<uint32_t>(snapshot.hwnd)) + "] " +
                    WideToMultiByte(snapshot.className) + " " + Quoted(snapshot.text) + " style " +
                    Hex(snapshot.style, 8) + " at " + std::to_string(r.left) + "," +
                    std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom);
  out += snapshot.enabled ? "" : " disabled";
  out += snapshot.focused ? " focused" : "";
  out += " colours " + Hex(snapshot.textColour, 6) + " on " + Hex(snapshot.background, 6);
  if (snapshot.check != 0) {
    out += " checked";
  }
  if (snapshot.dropped) {
    out += " dropped";
  }
  if (snapshot.modified) {
    out += " modified";
  }
  if (snapshot.selected >= 0) {
    out += " selected " + std::to_string(snapshot.selected);
  }
  if (snapshot.selectionMark >= 0) {
    out += " mark " + std::to_string(snapshot.selectionMark);
  }
  if (snapshot.editing >= 0) {
    out += " editing " + std::to_string(snapshot.editing);
  }
  if (!snapshot.format.empty()) {
    out += " format " + Quoted(snapshot.format);
  }
  for (const auto& [text, width] : snapshot.columns) {
    out += "\n  column " + Quoted(text) + " " + std::to_string(width);
  }
  for (const ControlItemState& item : snapshot.items) {
    out += "\n  item";
    // Two spaces for each level of depth, on top of the space before each text, so depth 2 puts
    // five spaces before the first text.
    out += std::string(2 * item.depth, ' ');
    for (const std::u16string& text : item.texts) {
      out += " " + Quoted(text);
    }
    if (item.image >= 0) {
      out += " image " + std::to_string(item.image);
    }
    out += item.hasChildren ? (item.expanded ? " expanded" : " collapsed") : "";
    out += item.selected ? " selected" : "";
  }
  return out;
}

}  // namespace platform::emulated
