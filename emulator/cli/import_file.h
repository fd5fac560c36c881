// Reading the file a store command imports, and running the import.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "emulator/cli/command.h"

namespace emulator::cli {

// The whole file; throws CommandError (exit 1) when it cannot be read or
// is larger than maxBytes.
std::string ReadImportFile(const std::string& path, size_t maxBytes);

struct ImportDone {
  std::string line;     // what the import added, for a person
  nlohmann::json json;  // the same for a program
};

// Reads the file that the words after "import" name ("[--json] FILE") and
// imports it within the import bounds of this process (import_limits.h).
// `import` throws a std::runtime_error with a one-line reason for a file
// it refuses; with --json that reason comes as {"error": ...} on `out`.
int RunImport(const Invocation& invocation, std::ostream& out, size_t maxBytes,
              const std::function<ImportDone(const std::string& bytes)>& import);

}  // namespace emulator::cli
