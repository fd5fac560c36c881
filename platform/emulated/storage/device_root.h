// Where the emulated device lives on the host, and how device paths map
// into its fs/ folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::emulated {

// The device this process runs on: KIV_DEVICE, unless SetDeviceRoot chose
// another (tests, kivdevice). None when neither names a folder.
std::optional<std::filesystem::path> DeviceRoot();
void SetDeviceRoot(std::optional<std::filesystem::path> root);
// Whether DeviceRoot() is `root`, without copying it (asked on every call).
bool IsDeviceRoot(const std::filesystem::path& root);

// Host path of a device path under <root>/fs; "\\" and "/" both separate
// components. Existing components are matched case-insensitively; missing ones
// keep the case given. None without a device or for a path that would leave
// fs/ (a "..", a NUL, a folder reached through a link).
std::optional<std::filesystem::path> HostPath(std::u16string_view devicePath);
// The same, with the file type the look that found the path saw (lstat's
// S_IFMT bits), when that look saw one: no need to look again.
struct HostEntry {
  std::filesystem::path path;
  std::optional<unsigned> type;
};
std::optional<HostEntry> LookUpHostPath(std::u16string_view devicePath);

// The program identity a launcher passes (KIV_MODULE, KIV_CMDLINE); tests that
// call program code in-process set it here.
void SetProcessIdentity(std::u16string modulePath, std::u16string commandLine);

struct ProcessIdentity {
  std::u16string modulePath;
  std::u16string commandLine;
};
// What SetProcessIdentity set, else KIV_MODULE and KIV_CMDLINE (UTF-8).
ProcessIdentity CurrentProcessIdentity();
// The program file name of the module path; a host program without one
// (kivdevice, a test) goes by its own file name. Every journal row names
// it, so it is worked out again only when the module path changes.
std::string ProgramName();

// This process's host pid: kept (every journal row and send asks), and
// forgotten in a forked child.
int CurrentHostPid();

}  // namespace platform::emulated
