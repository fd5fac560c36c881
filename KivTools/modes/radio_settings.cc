/*
 * Switches the phone, Bluetooth, Wi-Fi and packet-data radios and the headset profile by issuing
 * platform calls in a fixed order. No setter keeps state between calls: whether something is
 * already on is read back from the registry or from the telephony line. For the phone,
 * ApplyPhoneRadioSettings unmasks the PIN and hands it to SetPhoneRadioState, which opens one RIL
 * handle and lends it to the helpers; RegisterAndClose must be the last to use it. For Bluetooth,
 * the order of the two stacks depends on which one is to end up on.
 */
#include "KivTools/modes/radio_settings.h"

#include <optional>

#include "common/code_mask.h"
#include "common/text.h"
#include "platform/bluetooth.h"
#include "platform/clock.h"
#include "platform/connmgr.h"
#include "platform/peek_message.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "platform/ril.h"
#include "platform/sim.h"
#include "platform/tapi_line.h"
#include "platform/window.h"
#include "platform/wireless.h"

namespace kiv {

namespace {

constexpr uint32_t kWmCommand = 0x0111;
constexpr int kWidcommPolls = 50;
constexpr int kWidcommLatePolls = 35;
constexpr uint32_t kWidcommPollMs = 100;
constexpr uint32_t kRadioOffOnMs = 2000;
constexpr std::u16string_view kHeadsetKey = u"\\Software\\HTC\\BTProfile";

platform::Hwnd FindWidcommTray() {
  return platform::FindWindow(platform::kWidcommTrayClass, platform::kWidcommTrayTitle);
}

// Keeps the calling thread's windows answering while it waits. A quit
// request is left for the thread's own message loop.
void DispatchPendingMessages() {
  platform::Msg msg;
  // The upper bound 0x3FF ends just below WM_USER (0x400), so private messages such as WM_USER + 1
  // stay queued for the thread's own loop instead of being handled in the middle of the wait.
  while (platform::PeekMessage(msg, platform::Hwnd::None, 0, 0x3FF, platform::PeekRemove::Yes)) {
    if (msg.message == platform::WM_QUIT) {
      // Peeking has already removed the quit message, so it is posted again with the same exit
      // code. Returning at once matters: another peek would fetch the new quit message and the
      // loop would not end.
      platform::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    platform::TranslateMessage(msg);
    platform::DispatchMessage(msg);
  }
}

int SwitchWidcommOn() {
  int mode = GetWidcommStackMode();
  if (mode == -1) {
    return -1;
  }
  // The tray is looked up before the mode is compared, so a missing tray gives -2 even when the
  // stack is already on.
  platform::Hwnd tray = FindWidcommTray();
  if (tray == platform::Hwnd::None) {
    return -2;
  }
  if (mode == 1) {
    return 0;
  }
  platform::SendMessage(tray, kWmCommand, platform::kWidcommCommandOn, 0);
  int count = 0;
  // The command's effect shows up in the registry, so the mode is polled there, up to 50 times 100
  // ms. It is tested before each wait, so a stack that is up when SendMessage returns costs no
  // sleep.
  while (count < kWidcommPolls && GetWidcommStackMode() != 1) {
    DispatchPendingMessages();
    platform::Sleep(kWidcommPollMs);
    ++count;
  }
  // Coming up late counts as a failure too: success after 35 polls gives 0, after 36 polls -3,
  // although the stack is then on.
  return count > kWidcommLatePolls ? -3 : 0;
}

// The results of this short-lived connection are not looked at.
std::optional<platform::RilHandle> OpenRil() {
  constexpr uint32_t kPort = 1;
  constexpr uint32_t kNotificationClasses = 0x00FF0000;
  constexpr uint32_t kParam = 0x55AA55AA;
  return platform::RIL_Initialize(
      kPort, [](uint32_t, platform::RilHResult, std::span<const uint8_t>, uint32_t) {},
      [](uint32_t, std::span<const uint8_t>, uint32_t) {}, kNotificationClasses, kParam);
}

// An empty handle, left by a failed RIL_Initialize, turns this step into nothing, so the SIM steps
// around it still run.
void SetEquipment(std::optional<platform::RilHandle>& ril, uint32_t state) {
  if (ril) {
    platform::RIL_SetEquipmentState(*ril, state);
  }
}

// The optional still holds its value after the close, so callers must not use the handle again.
void RegisterAndClose(std::optional<platform::RilHandle>& ril) {
  if (ril) {
    platform::RIL_RegisterOnNetwork(*ril, platform::RIL_OPSELMODE_AUTOMATIC);
    platform::RIL_Deinitialize(*ril);
  }
}

// Radio on with the PIN: SIM manager open, full functionality, unlock,
// register, close both.
void SwitchRadioOn(std::optional<platform::RilHandle>& ril, std::u16string_view simCode) {
  std::optional<platform::SimHandle> sim = platform::SimInitialize(0);
  SetEquipment(ril, platform::RIL_EQSTATE_FULL);
  if (sim) {
    platform::SimUnlockPhone(*sim, simCode, u"");
  }
  RegisterAndClose(ril);
  if (sim) {
    platform::SimDeinitialize(*sim);
  }
}

}  // namespace

// The result of SetWidcommPower is dropped. Text that ReadsAs turns into 0 counts as off.
int SetBluetoothState(std::u16string_view state) {
  switch (ReadsAs(state)) {
    case 0:
    case 5:
    case 6:
      platform::BthSetMode(static_cast<uint32_t>(platform::BthMode::PowerOff));
      SetWidcommPower(Power::Off);
      break;
    case 1:
      // The stack that is to be off is switched first: Widcomm before the platform stack here, the
      // platform stack before Widcomm for 4. Without Widcomm, 4 therefore just leaves Bluetooth
      // off.
      SetWidcommPower(Power::Off);
      platform::BthSetMode(static_cast<uint32_t>(platform::BthMode::Connectable));
      break;
    case 2:
      SetWidcommPower(Power::Off);
      platform::BthSetMode(static_cast<uint32_t>(platform::BthMode::Discoverable));
      break;
    case 4:
      platform::BthSetMode(static_cast<uint32_t>(platform::BthMode::PowerOff));
      SetWidcommPower(Power::On);
      break;
    default:
      break;
  }
  return 0;
}

int GetWidcommStackMode() {
  std::optional<platform::RegKey> key =
      platform::RegKey::Open(platform::Hive::LocalMachine, platform::kWidcommKey);
  if (!key) {
    return -1;
  }
  // A missing value, or one that is not a DWORD, counts as 0; -1 is kept for a missing key.
  return key->QueryDword(platform::kWidcommStackMode).value_or(0) != 0 ? 1 : 0;
}

int SetWidcommPower(Power power) {
  if (power == Power::On) {
    return SwitchWidcommOn();
  }
  // Both 0 and -1 skip the command, and switching off does not wait for the stack to go down.
  if (GetWidcommStackMode() == 1) {
    if (platform::Hwnd tray = FindWidcommTray(); tray != platform::Hwnd::None) {
      platform::SendMessage(tray, kWmCommand, platform::kWidcommCommandOff, 0);
    }
  }
  return 0;
}

int SetHeadsetState(int state) {
  if (state != 0 && state != 1) {
    return 0;
  }
  // Only HTC devices have the profile key; others are left alone.
  if (auto key = platform::RegKey::Open(platform::Hive::CurrentUser, kHeadsetKey)) {
    key->SetDword(u"ON", static_cast<uint32_t>(state));
  }
  return 0;
}

int SetWifiState(int state) {
  // The radios know only off and on; other numbers mean "no change".
  if (state != 0 && state != 1) {
    return 0;
  }
  std::optional<platform::WirelessLibrary> library = platform::WirelessLibrary::Load();
  if (!library) {
    return 0;
  }
  if (auto devices = library->GetWirelessDevices(0)) {
    for (const platform::RadioDevice& device : *devices) {
      if (device.type == platform::RadioDeviceType::Managed) {
        library->ChangeRadioState(device, static_cast<uint32_t>(state), 1);
      }
    }
    // The list comes from the library, so it is freed while the library is still loaded; the
    // library itself is released when the function returns.
    library->FreeDeviceList(*devices);
  }
  return 0;
}

uint32_t GetRadioEquipmentState() {
  constexpr uint32_t kLowVersion = 0x00010004;
  constexpr uint32_t kHighVersion = 0x00020000;
  // Any failure on the way gives 0, which SetPhoneRadioState takes as "not fully on" and so goes
  // on to switch the radio on. The line is closed before the application, in reverse order of
  // construction.
  auto app = platform::LineApp::Initialize(u"KivTools", [](auto...) {});
  if (!app) {
    return 0;
  }
  std::optional<uint32_t> version = app->NegotiateApiVersion(0, kLowVersion, kHighVersion);
  if (!version) {
    return 0;
  }
  auto line = platform::Line::Open(*app, 0, *version, platform::LINECALLPRIVILEGE_OWNER,
                                   platform::LINEMEDIAMODE_INTERACTIVEVOICE);
  if (!line) {
    return 0;
  }
  std::optional<platform::LineEquipmentState> state = line->GetEquipmentState();
  return state ? state->equipmentState : 0;
}

void SetPhoneRadioState(int state, std::u16string_view simCode) {
  // Only state 1 asks the line. If the radio is already at full functionality, the PIN is not sent
  // again.
  if (state == 1 && GetRadioEquipmentState() == platform::LINEEQUIPSTATE_FULL) {
    return;
  }
  if (state < 0 || state > 2) {
    return;
  }
  std::optional<platform::RilHandle> ril = OpenRil();
  if (state == 1) {
    SwitchRadioOn(ril, simCode);
    return;
  }
  // States 0 and 2 share this step. For 2 the same RIL handle stays open through the pause and is
  // closed by SwitchRadioOn.
  SetEquipment(ril, platform::RIL_EQSTATE_MINIMUM);
  if (state == 0) {
    RegisterAndClose(ril);
    return;
  }
  platform::Sleep(kRadioOffOnMs);
  SwitchRadioOn(ril, simCode);
}

int StartPacketData() {
  platform::ConnMgrConnectionInfo info;
  info.size = 64;
  // This flag tells the connection manager that destinationNetwork is filled in.
  info.params = platform::CONNMGR_PARAM_GUIDDESTNET;
  info.flags = platform::CONNMGR_FLAG_PROXY_HTTP;
  info.priority = platform::CONNMGR_PRIORITY_HIPRIBKGND;
  info.destinationNetwork = platform::kInternetNetwork;
  // The request is never released: the connection stays up after the mode.
  return platform::ConnMgrEstablishConnection(info) ? 0 : -1;
}

int StopPacketData() {
  for (const platform::RasConn& connection : platform::RasEnumConnections()) {
    std::optional<platform::RasConnStatus> status =
        platform::RasGetConnectStatus(connection.handle);
    if (!status) {
      break;
    }
    // A connection that is still being dialled is left alone.
    if (status->state == platform::RASCS_Connected) {
      platform::RasHangUp(connection.handle);
    }
  }
  return 0;
}

void ApplyPhoneRadioSettings(const ConfigFile& mode) {
  std::u16string simCode = ReadMaskedCode(mode, kSimLenKey, kSimCodeKey);
  SetPhoneRadioState(ReadsAs(mode.GetValue(kRadioStateKey)), simCode);
}

}  // namespace kiv
