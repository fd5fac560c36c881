// Where every data file lives, relative to the install folder, and the keys
// of the global configuration file. Shared by all three programs.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

// Folders created at every start of the main program, in this order.
inline constexpr std::u16string_view kDataFolders[] = {u"KivIcons", u"KivModes", u"KivLang",
                                                       u"KivCallFilter"};

inline constexpr int kFirstMode = 1;
inline constexpr int kLastMode = 7;

std::u16string GlobalConfigPath();
// The same two under another install folder, for reading a device's files
// from outside its programs.
std::u16string GlobalConfigPathIn(std::u16string_view installFolder);
std::u16string ModeFilePathIn(std::u16string_view installFolder, std::u16string_view mode);
std::u16string ModeFilePath(int mode);
// The mode number as stored in a data file ("DefaultMode", "SwitchMode").
std::u16string ModeFilePath(std::u16string_view mode);
std::u16string CallFilterListPath(int mode);
std::u16string CallFilterListPath(std::u16string_view mode);
// A user's icon of a mode, tried in the order of the extensions.
inline constexpr std::u16string_view kModeIconExtensions[] = {u"bmp", u"gif", u"jpg", u"png"};
std::u16string ModeIconPath(int mode, std::u16string_view extension);
std::u16string CellIdFilePath();
std::u16string EventLogPath();
std::u16string LanguageFilePath();
std::u16string MainProgramPath();
std::u16string WakeUpProgramPath();
// The switch of mode in progress, while one is (see KivTools/config/switch_record.h).
std::u16string SwitchRecordPath();
// The name of the lock a switch of mode holds from its record to its end.
std::u16string SwitchLockName();

namespace keys {

inline constexpr std::u16string_view kDefaultMode = u"DefaultMode";
inline constexpr std::u16string_view kWatchCalendar = u"WatchCalendar";
inline constexpr std::u16string_view kWatchPhone = u"WatchPhone";
inline constexpr std::u16string_view kWatchCellId = u"WatchCellID";
inline constexpr std::u16string_view kSwitchCalendar = u"SwitchCalendar";
inline constexpr std::u16string_view kSwitchCellId = u"SwitchCellID";
inline constexpr std::u16string_view kSwitchTime = u"SwitchTime";
inline constexpr std::u16string_view kSwitchOption = u"SwitchOption";
inline constexpr std::u16string_view kSwitchMode = u"SwitchMode";
inline constexpr std::u16string_view kVarIrezaDPad = u"VarIrezaDPad";
inline constexpr std::u16string_view kOnCall = u"OnCall";
inline constexpr std::u16string_view kLogMessages = u"LogMessages";
inline constexpr std::u16string_view kTimeInterval = u"TimeInterval";

}  // namespace keys

// Values of SwitchOption.
inline constexpr std::u16string_view kHoldFree = u"1";
inline constexpr std::u16string_view kHoldCalendar = u"8";
inline constexpr std::u16string_view kHoldLock = u"10";

}  // namespace kiv
