// A read-only view of the programs' folder for the web screen: the data
// files a person may look at, and nothing outside that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace emulator::web {

// Regular files below the folder, as relative paths with "/", sorted. Links
// (the installed programs) are left out.
std::vector<std::string> ListDataFiles(const std::filesystem::path& folder);

// The bytes of one listed file; none for a path that leaves the folder,
// names a link or no regular file, or a file over the size limit.
std::optional<std::string> ReadDataFile(const std::filesystem::path& folder,
                                        std::string_view relative);

inline constexpr uintmax_t kDataFileViewLimit = 1 << 20;

}  // namespace emulator::web
