// The things a mode does once when it becomes active: its sound, the
// display's power or orientation, a program to start, a number to dial, and
// the device password with its prompt time.
#pragma once

#include <string_view>

#include "common/config_file.h"

namespace kiv {

// The mode key of the stored, masked device password.
inline constexpr std::u16string_view kPasswordValueKey = u"PasswordValue";

// Plays the sound file once, asynchronously.
void PlayModeSound(std::u16string_view path);
// 0 display off, 1 on (when the display driver can); always 0.
int SetDisplayPower(int state);
// 2 portrait, 3 landscape left, 4 landscape right; always 0.
int SetDisplayOrientation(int state);
// Starts a program (".exe") and/or opens a shortcut (".lnk"), lower-cased.
void StartModeProgram(std::u16string_view path);
// Asks the phone to call the number after the user confirms; 1 when the
// request was accepted, 0 otherwise (an empty number: 0, nothing asked).
int DialNumber(std::u16string_view number);

enum class PasswordChange { Remove = 0, Set = 1 };
// kind: 0 strong alphanumeric, 1 simple PIN, any other written as given.
// Switches on the device's own password or sets one where none is active;
// never replaces another. 0.
int SetDevicePassword(PasswordChange change, std::u16string_view password, int kind);
// The idle minutes before the password is asked again (the timeout text);
// removing the password clears them. 1.
int SetPasswordPrompt(PasswordChange change, std::u16string_view timeout);

// The miscellaneous group of a mode file, in order: sound, screen, program,
// phone number, password.
void ApplyMiscSettings(const ConfigFile& mode);

}  // namespace kiv
