// The device password: whether one is active, checking, setting and clearing
// it, switching it on or off. Passwords never reach the journal in clear.
#pragma once

#include <string_view>

namespace platform {

// True when a password is set and switched on.
bool GetPasswordActive();
// True when the password is the device password (an empty one when none is
// set).
bool CheckPassword(std::u16string_view password);
// Replaces the password; the old one must match unless none is set. An
// empty new password clears it.
bool SetPassword(std::u16string_view oldPassword, std::u16string_view newPassword);
// Switches the set password on or off; the password must match.
bool SetPasswordActive(bool active, std::u16string_view password);

}  // namespace platform
