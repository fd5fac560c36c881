// What the screen shows, kept in device.db for other processes (kivdevice,
// the web screen): each control's description and each window's display
// list, both as text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/window.h"

namespace platform::emulated {

void WriteStoredControl(Hwnd hwnd, const std::string& description);
void WriteStoredDisplayList(Hwnd hwnd, const std::vector<DisplayItem>& items);
void EraseStoredWindow(Hwnd hwnd);

// Descriptions and display lists by window, for every window that has one.
std::map<Hwnd, std::string> ReadStoredControls();
std::map<Hwnd, std::string> ReadStoredDisplayLists();

// One line per item, UTF-8.
std::string DescribeDisplayList(const std::vector<DisplayItem>& items);

}  // namespace platform::emulated
