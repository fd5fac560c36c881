// A second process for message tests: owns one top-level window with the
// title given as its argument, on the device named by KIV_DEVICE, and
// answers the messages of peer_messages.h until WM_CLOSE.
#include <unistd.h>

#include <map>

#include "platform/codepage.h"
#include "platform/window.h"
#include "tests/support/peer_messages.h"

namespace {

using namespace platform;
using namespace kiv::test;

std::map<uint32_t, int64_t> g_received;

LResult SendMany(Hwnd target, LParam count) {
  LResult sum = 0;
  for (LParam i = 1; i <= count; ++i) {
    sum += SendMessage(target, kPeerDouble, 0, i);
  }
  return SendMessage(target, kPeerDone, 0, sum);
}

LResult Answer(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  ++g_received[message];
  switch (message) {
    case kPeerDouble:
      return lParam * 2;
    case kPeerAskBack:
      return SendMessage(static_cast<Hwnd>(wParam), kPeerDouble, 0, lParam) + 100;
    case kPeerSendMany:
      return SendMany(static_cast<Hwnd>(wParam), lParam);
    case kPeerCount:
      return g_received[static_cast<uint32_t>(wParam)];
    case kPeerExitNow:
      ::_exit(3);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(static_cast<int>(g_received[kPeerTally]));
      return 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return 64;
  }
  Hwnd hwnd = CreateWindow(WindowParams{
      u"KivMsgPeer", MultiByteToWide(std::string_view(argv[1])), 0, Hwnd::None, {}, Answer});
  if (hwnd == Hwnd::None) {
    return 65;
  }
  Msg msg;
  while (GetMessage(msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return static_cast<int>(msg.wParam);
}
