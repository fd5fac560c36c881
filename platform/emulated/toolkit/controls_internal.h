// The makers of the larger controls, each in its own source file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/emulated/toolkit/toolkit.h"

namespace platform::emulated {

std::shared_ptr<Control> MakeComboBox(uint32_t style);
std::shared_ptr<Control> MakeListView(uint32_t style);
std::shared_ptr<Control> MakeTreeView(uint32_t style);
std::shared_ptr<Control> MakeDateTimePicker(uint32_t style);

// The text a control keeps; none for a window that is not a control here.
std::optional<std::u16string> ControlText(Hwnd hwnd);

}  // namespace platform::emulated
