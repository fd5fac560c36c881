#include "emulator/cli/import_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "emulator/cli/command.h"

namespace emulator::cli {

std::string ReadImportFile(const std::string& path, size_t maxBytes) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    throw CommandError(path + ": " + error.message(), 1);
  }
  if (size > maxBytes) {
    throw CommandError(path + ": the file has " + std::to_string(size / 1'000'000) +
                           " MB; at most " + std::to_string(maxBytes / 1'000'000) +
                           " MB are imported",
                       1);
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    throw CommandError(path + ": " + std::strerror(errno), 1);
  }
  return text.str();
}

}  // namespace emulator::cli
