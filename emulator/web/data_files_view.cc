#include "emulator/web/data_files_view.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace emulator::web {

namespace fs = std::filesystem;

std::vector<std::string> ListDataFiles(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    // A save cut short by a crash leaves its temporary file until the next
    // save of that file: no data file of the programs.
    if (it->is_regular_file(error) && !it->is_symlink(error) &&
        it->path().filename().string().find(".kivtmp") == std::string::npos) {
      files.push_back(it->path().lexically_relative(folder).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::string> ReadDataFile(const fs::path& folder, std::string_view relative) {
  fs::path path = fs::path(relative).lexically_normal();
  if (relative.empty() || path.is_absolute() || path.empty() || *path.begin() == "..") {
    return std::nullopt;
  }
  // Every component is checked, so that no link inside the folder leads out.
  std::error_code error;
  fs::path at = folder;
  for (const fs::path& part : path) {
    at /= part;
    if (fs::is_symlink(fs::symlink_status(at, error))) {
      return std::nullopt;
    }
  }
  if (!fs::is_regular_file(at, error) || fs::file_size(at, error) > kDataFileViewLimit || error) {
    return std::nullopt;
  }
  std::ifstream in(at, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() ? std::nullopt : std::optional<std::string>(std::move(bytes));
}

}  // namespace emulator::web
