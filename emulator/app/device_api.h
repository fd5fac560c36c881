// The web screen's JSON routes on this process's device: what the device
// holds, input from the page, the operator's commands, run here by calling
// the emulator's code (a preview alone runs in a process of its own), and
// the pictures that windows paint.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "emulator/web/web_screen.h"

namespace emulator {

struct DeviceApiOptions {
  std::filesystem::path root;        // the device folder
  std::filesystem::path programDir;  // where kivdevice lives, for the preview
};

std::vector<web::ApiRoute> DeviceApiRoutes(const DeviceApiOptions& options);

// The bytes and type of a picture a window paints: "res:117" (a program's
// resource picture) or "file:\path" (a file of the device). None for any
// other id, a path that leaves the device's file system (also through a
// link) or what is no BMP, GIF, JPEG or PNG.
struct Picture {
  std::string type;
  std::string bytes;
};
std::optional<Picture> ReadPicture(const std::filesystem::path& root, std::string_view id);

// The most rows of a list one answer holds; the answer says where the
// next page starts.
inline constexpr int64_t kPageRows = 5000;

inline constexpr uintmax_t kMaxPictureBytes = 4 << 20;

// The largest calendar or address book the page uploads. A calendar of
// years or an address book with photos stays well below; libical holds a
// calendar several times its size, so the daemon keeps to a quarter of what
// the command line imports.
inline constexpr size_t kMaxUploadBytes = 16'000'000;

}  // namespace emulator
