// What the screen shows, kept in device.db for other processes (kivdevice,
// the web screen): each control's state and each window's display list, as
// JSON, and the pictures of program resources that windows paint.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/toolkit/control_snapshot.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace platform::emulated {

// The controls' states, in one transaction.
void WriteStoredControls(const std::vector<ControlSnapshot>& snapshots);
void WriteStoredDisplayList(Hwnd hwnd, const std::vector<DisplayItem>& items);
void EraseStoredWindow(Hwnd hwnd);

// Descriptions and display lists by window, for every window that has one,
// as text (see DescribeSnapshot and DescribeDisplayList).
std::map<Hwnd, std::string> ReadStoredControls();
std::map<Hwnd, std::string> ReadStoredDisplayLists();
// The same as JSON (see ui_json.h).
std::map<Hwnd, std::string> ReadStoredControlJson();
std::map<Hwnd, std::string> ReadStoredDisplayJson();

// The bytes of a resource picture ("res:117") for the screen; once per
// process and source.
void StoreImageBytes(std::u16string_view source, const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> ReadImageBytes(std::u16string_view source);

// One line per item, UTF-8.
std::string DescribeDisplayList(const std::vector<DisplayItem>& items);

}  // namespace platform::emulated
