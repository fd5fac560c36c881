// What the radio's call notifications do under the current mode's call
// settings: the call filter, automatic pick-up, the display, speakerphone
// and Bluetooth during calls, and the "OnCall" flag.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "KivTools/phone/radio_connection.h"

namespace kiv {

// Runs on the radio thread; codes other than ring, connect, disconnect, dial
// and caller id are ignored.
void HandleRadioNotification(RadioConnection& connection, uint32_t code,
                             std::span<const uint8_t> data);

// The caller's number of a caller-id notification; empty when withheld or
// when the data does not hold a whole remote party block.
std::u16string CallerNumber(std::span<const uint8_t> data);

enum class FilterDecision { Ring, HangUp };
// Whether a caller with this number is turned away.
FilterDecision DecideCall(const CallSettings& settings, std::u16string_view number);

// Waits for the Bluetooth steps still running (they run on threads of their
// own so that the radio thread is not held up).
void WaitForBluetoothSteps();

}  // namespace kiv
