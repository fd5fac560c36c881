// For the device's own tests, which look inside it: a control's whole
// snapshot as the toolkit keeps it. Program tests read DialogDriver::State.
#pragma once

#include "platform/emulated/toolkit/control_snapshot.h"
#include "platform/window.h"

namespace kiv::test {

// Taken on the thread that owns the window; empty for no window.
platform::emulated::ControlSnapshot ControlSnapshotOf(platform::Hwnd hwnd);

}  // namespace kiv::test
