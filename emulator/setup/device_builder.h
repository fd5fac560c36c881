// Builds a fresh device from a profile: the folder layout, device.db, the
// profile's registry and files, and the installed Kivanta programs.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace emulator {

// The programs installed into \Program Files\Kivanta\ as NAME.exe, each a
// link to the built binary NAME.
inline constexpr std::array<std::string_view, 3> kProgramNames = {"KivTools", "KivWakeUp",
                                                                  "KivToolsShortCut"};
inline constexpr std::u16string_view kProgramFolder = u"\\Program Files\\Kivanta";

// Meta rows of the device states that a profile sets.
inline constexpr std::string_view kMetaProfile = "profile";
inline constexpr std::string_view kMetaOemInfo = "oem_info";
inline constexpr std::string_view kMetaScreenWidth = "screen_width";
inline constexpr std::string_view kMetaScreenHeight = "screen_height";
inline constexpr std::string_view kMetaScreenDpi = "screen_dpi";

// Builds the device in root, which must be missing or an empty folder, and
// makes root this process's device. programDir holds the built programs.
// Returns an error text, empty on success; on failure root is left empty.
std::string CreateDevice(const std::filesystem::path& root, std::string_view profileName,
                         const std::filesystem::path& programDir);

// Whether root holds a device (device.db and fs/).
bool IsDevice(const std::filesystem::path& root);

}  // namespace emulator
