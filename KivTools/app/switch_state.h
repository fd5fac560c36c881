// The switch state shared by every process through the global configuration
// file: the current mode and the hold that turns automatic switches into a
// recorded target.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

// Values of SwitchOption.
inline constexpr std::u16string_view kHoldFree = u"1";
inline constexpr std::u16string_view kHoldCalendar = u"8";
inline constexpr std::u16string_view kHoldLock = u"10";
// SwitchMode when no target is recorded.
inline constexpr std::u16string_view kNoRecordedMode = u"-1";

// One value of the global configuration file; empty when it or the file is
// missing.
std::u16string ReadGlobalValue(std::u16string_view key);

// "SetMode" n: a switch by hand, refused (only notified) under the lock hold.
void SetModeByHand(int mode);

}  // namespace kiv
