#include "platform/peek_message.h"

#include <optional>
#include <vector>

#include "platform/emulated/ipc/message_queue.h"

namespace platform {

namespace {

bool Wanted(const Msg& msg, Hwnd hwnd, uint32_t first, uint32_t last) {
  bool inRange = (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
  return inRange && (hwnd == Hwnd::None || msg.hwnd == hwnd);
}

}  // namespace

bool PeekMessage(Msg& msg, Hwnd hwnd, uint32_t first, uint32_t last, PeekRemove remove) {
  std::shared_ptr<emulated::ThreadQueue> queue = emulated::CurrentQueue();
  while (std::shared_ptr<emulated::SendRequest> incoming = queue->TakeSend()) {
    emulated::HandleSend(*incoming);
  }
  // The queue hands out messages in order only: take them all, keep the
  // first wanted one, and put the others back in their order.
  std::vector<Msg> posted;
  std::optional<int> quit;
  std::optional<Msg> found;
  Msg next;
  for (emulated::Taken taken; (taken = queue->TakeMessage(next)) != emulated::Taken::Nothing;) {
    if (!found && Wanted(next, hwnd, first, last)) {
      found = next;
      if (remove == PeekRemove::Yes) {
        continue;
      }
    }
    if (taken == emulated::Taken::Quit) {
      quit = static_cast<int>(next.wParam);
      continue;
    }
    if (next.message == WM_TIMER) {
      continue;  // a timer comes again at its next tick
    }
    posted.push_back(next);
  }
  for (const Msg& kept : posted) {
    queue->PushPosted(kept);
  }
  if (quit) {
    queue->Quit(*quit);
  }
  if (found) {
    msg = *found;
  }
  return found.has_value();
}

}  // namespace platform
