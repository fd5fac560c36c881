// The radio setters of a mode: phone radio (with the SIM PIN), Bluetooth on
// the platform stack or the Widcomm stack, the HTC headset profile, the
// managed wireless (Wi-Fi) radios and the packet-data connection. Every
// caller ignores the results.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/config_file.h"

namespace kiv {

// "BT State" as decimal text: 0 off (both stacks), 1 connectable, 2
// discoverable, 4 Widcomm on, 5 and 6 off (on during calls); others: nothing.
int SetBluetoothState(std::u16string_view state);

// 1 on, 0 off, -1 the Widcomm stack is not installed.
int GetWidcommStackMode();

enum class Power { Off, On };
// 0; switching on also -1 (not installed), -2 (no tray window), -3 (the
// stack did not come up in time). Waits at most 5 s for the stack.
int SetWidcommPower(Power power);

// 0 headset profile off, 1 on; others: nothing. Always 0.
int SetHeadsetState(int state);

// 0 Wi-Fi off, 1 on, on every managed wireless device; others: nothing.
int SetWifiState(int state);

// The phone line's equipment state; 5 is full functionality.
uint32_t GetRadioEquipmentState();

// 0 off, 1 on, 2 off and on again (2 s apart); others: nothing. The SIM PIN
// is entered whenever the radio is switched on.
void SetPhoneRadioState(int state, std::u16string_view simCode);

// Requests a packet-data connection that stays in force.
int StartPacketData();
// Hangs up every connected dial-up connection.
int StopPacketData();

// Mode keys of the phone radio.
inline constexpr std::u16string_view kSimLenKey = u"Sim Len";
inline constexpr std::u16string_view kSimCodeKey = u"Sim Code";
inline constexpr std::u16string_view kRadioStateKey = u"Radio State";

// The phone radio group of a mode: unmasks the SIM code and applies "Radio
// State".
void ApplyPhoneRadioSettings(const ConfigFile& mode);

}  // namespace kiv
