// Reading the file a store command imports.
#pragma once

#include <cstddef>
#include <string>

namespace emulator::cli {

// The whole file; throws CommandError (exit 1) when it cannot be read or
// is larger than maxBytes.
std::string ReadImportFile(const std::string& path, size_t maxBytes);

}  // namespace emulator::cli
