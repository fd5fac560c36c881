/*
 * Runs a window that turns on and off commands into the stack's registry value, with a meta row
 * repeating the state. RunWidcommTray creates the window and pumps its messages on the calling
 * thread; WidcommTray does so on its own thread and waits in its constructor for the handle.
 */
#include "platform/emulated/devices/widcomm_tray.h"

#include <future>
#include <memory>

#include "platform/bluetooth.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/registry.h"

namespace platform::emulated {

namespace {

constexpr uint32_t kWmCommand = 0x0111;

void SetStack(bool on) {
  if (std::optional<RegKey> key = RegKey::Open(Hive::LocalMachine, kWidcommKey)) {
    key->SetDword(kWidcommStackMode, on ? 1 : 0);
    WriteMeta("state.bluetooth.widcomm", on ? "1" : "0");
  }
}

}  // namespace

void RunWidcommTray(WidcommStart start, const std::function<void(Hwnd)>& created) {
  WindowParams params;
  params.className = kWidcommTrayClass;
  params.title = kWidcommTrayTitle;
  params.proc = [start](Hwnd hwnd, uint32_t message, WParam wParam, LParam) -> LResult {
    if (message == kWmCommand && (wParam & 0xFFFF) == kWidcommCommandOn) {
      // A stack that never comes up still answers 0, so the sender cannot tell from the result.
      if (start == WidcommStart::Immediate) {
        SetStack(true);
      }
    } else if (message == kWmCommand && (wParam & 0xFFFF) == kWidcommCommandOff) {
      SetStack(false);
    } else if (message == WM_CLOSE) {
      DestroyWindow(hwnd);
      // Ends the message loop below; without it the join in ~WidcommTray would never return.
      PostQuitMessage(0);
    }
    return 0;
  };
  Hwnd window = CreateWindow(std::move(params));
  // Called even for None, since the WidcommTray constructor blocks until it hears of the window.
  created(window);
  if (window == Hwnd::None) {
    return;
  }
  Msg msg;
  while (GetMessage(msg)) {
    DispatchMessage(msg);
  }
}

WidcommTray::WidcommTray(WidcommStart start) {
  // Owned by the thread too: it may still be in set_value when get returns.
  auto created = std::make_shared<std::promise<Hwnd>>();
  std::future<Hwnd> window = created->get_future();
  m_thread = std::thread(
      [start, created] { RunWidcommTray(start, [&](Hwnd hwnd) { created->set_value(hwnd); }); });
  m_window = window.get();
}

WidcommTray::~WidcommTray() {
  if (IsWindow(m_window)) {
    SendMessage(m_window, WM_CLOSE, 0, 0);
  }
  m_thread.join();
}

}  // namespace platform::emulated
