// The switch state as the programs keep it in the global configuration
// file (the current mode, the hold, the mode recorded for the hold's end),
// what a hold means, and the name and picture of a mode. Read from the
// data files under an install folder, so that a device's files can be
// explained from outside its programs too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kiv {

enum class Hold { Free, Calendar, Lock };

// What SwitchOption means, read as a number as the programs read it: 10
// the lock screen, 8 an appointment, anything else free.
Hold HoldOf(std::u16string_view switchOption);
// "none", "calendar appointment", "lock screen".
std::string_view HoldName(Hold hold);

struct SwitchState {
  std::u16string mode;      // DefaultMode as stored
  std::u16string hold;      // SwitchOption as stored
  std::u16string recorded;  // SwitchMode as stored; "-1" or empty: none

  Hold holdKind() const { return HoldOf(hold); }
  // The recorded mode number, when one is recorded.
  std::optional<int> recordedMode() const;
  bool operator==(const SwitchState&) const = default;
};

SwitchState ReadSwitchState(std::u16string_view installFolder);

// Whether mode n's file exists (opens) under the install folder.
bool ModeExists(std::u16string_view installFolder, int mode);

// The mode's "Mode Name"; "mode n" when it has none or no file.
std::u16string ModeName(std::u16string_view installFolder, std::u16string_view mode);

enum class ScreenDensity { Normal, High };

// The picture a mode is shown with, as the windows load it: the user's own
// image in KivIcons (kModeIconExtensions, in that order) as "file:PATH",
// else the built-in image as "res:ID". Empty for a number that is no mode.
std::u16string ModePictureSource(std::u16string_view installFolder, int mode,
                                 ScreenDensity density);

}  // namespace kiv
