#include "platform/keyboard.h"

#include <string>

#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

void keybd_event(uint8_t virtualKey, uint8_t scanCode, uint32_t flags, uint32_t extraInfo) {
  // The emulated device has no idle timer to reset; the journal shows that
  // the program asked for it.
  Journal("keyboard", "keybd_event " + emulated::Hex(virtualKey) + " " + std::to_string(scanCode) +
                          " " + emulated::Hex(flags) + " " + std::to_string(extraInfo));
  if (virtualKey == VK_CONTROL) {
    emulated::WriteMeta(emulated::kControlKeyState, (flags & KEYEVENTF_KEYUP) != 0 ? "up" : "down");
  }
}

}  // namespace platform
