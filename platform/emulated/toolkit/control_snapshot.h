// Everything a control shows, as one value: what tests read, what the device
// database keeps for the screen and what `kivdevice screen` prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/window.h"

namespace platform::emulated {

struct ControlItemState {
  std::vector<std::u16string> texts;  // a list row: its subitems
  bool selected = false;
  int image = -1;  // tree items
  int depth = 0;
  bool expanded = false;
  bool hasChildren = false;
};

// An image of an image list: a piece of a picture.
struct ImagePiece {
  std::u16string source;  // "res:117", "file:\\path"
  Rect rect;              // the piece within the picture
  ColorRef transparent = 0;
};

// A run of a time picker's text where the picker draws it: a field (hours,
// minutes, seconds) or what lies between, in client pixels.
struct TextPiece {
  std::u16string text;
  int left = 0;
  int right = 0;
  bool field = false;
  bool current = false;  // the field that keys and spin buttons change
};

struct ControlSnapshot {
  Hwnd hwnd = Hwnd::None;
  std::u16string className;
  std::u16string text;  // as shown (a password field shows stars)
  uint32_t style = 0;
  Rect screenRect;
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  ColorRef textColour = 0x000000;
  ColorRef background = 0xFFFFFF;
  int check = 0;
  bool dropped = false;
  bool modified = false;
  size_t textLimit = 0;
  int selected = -1;
  int selectionMark = -1;
  int editing = -1;  // the row whose label is being edited
  std::u16string format;
  std::vector<std::pair<std::u16string, int>> columns;
  std::vector<ControlItemState> items;
  // Rows of lists, trees and drop-downs: the first one shown, their height
  // and the list's header above them, in screen pixels.
  int topIndex = 0;
  int rowHeight = 0;
  int headerHeight = 0;
  // An edit field's caret and the other end of its selection.
  int caret = -1;
  int anchor = -1;
  std::optional<Rect> popup;  // an open drop-down, on the screen
  // A drop-down's field: the height that shows the choice and takes taps
  // while the list is closed.
  int fieldHeight = 0;
  std::vector<TextPiece> pieces;
  std::vector<ImagePiece> images;
};

// Several lines: the control, then one line per item. UTF-8.
std::string DescribeSnapshot(const ControlSnapshot& snapshot);

}  // namespace platform::emulated
