// PeekMessage: takes a waiting message of the calling thread without
// blocking, handling incoming sends first, as the device does.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace platform {

enum class PeekRemove { No, Yes };

// The first waiting message of the calling thread whose number lies in
// [first, last] (both 0: any); false when there is none. hwnd None: messages
// of any window of the thread and of the thread itself.
bool PeekMessage(Msg& msg, Hwnd hwnd, uint32_t first, uint32_t last, PeekRemove remove);

}  // namespace platform
