/*
 * Runs a store's import around a callback that turns the file's bytes into a result. RunImport
 * parses the words, bounds the process, reads the file, opens the device and only then calls the
 * callback. What the callback refuses is printed as JSON or thrown as a CommandError, with exit
 * code 1 either way.
 */
#include "emulator/cli/import_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "emulator/explain/device_view.h"
#include "emulator/import/import_limits.h"

namespace emulator::cli {

std::string ReadImportFile(const std::string& path, size_t maxBytes) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    throw CommandError(path + ": " + error.message(), 1);
  }
  // The size is checked before any byte is read, so a file that is too large costs no memory.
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

int RunImport(const Invocation& invocation, std::ostream& out, size_t maxBytes,
              const std::function<ImportDone(const std::string& bytes)>& import) {
  Invocation words = invocation;
  words.args.erase(words.args.begin());
  bool json = TakeJsonOption(words);
  if (words.args.size() != 1) {
    throw CommandError("import takes one file: import [--json] FILE");
  }
  const std::string& path = words.args[0];
  if (invocation.process != CommandProcess::Own) {
    throw CommandError("an import runs in a process of its own: use the import buttons");
  }
  // This comes after the process check, because the bounds apply to the whole process, and before
  // the read, so that they cover the file's bytes too.
  LimitImportProcess();
  std::string bytes = ReadImportFile(path, maxBytes);
  OpenDevice(invocation);
  std::string refused;
  try {
    ImportDone done = import(bytes);
    out << (json ? JsonText(done.json) : done.line) << "\n";
    return 0;
  } catch (const CommandError&) {
    // CommandError is itself a runtime_error: without this earlier handler the last one would
    // catch it and its exit code would be lost.
    throw;
  } catch (const std::bad_alloc&) {
    // A shift by 30 divides by 2^30, so 3221225472 bytes would read as 3 GB.
    refused = "the import needs more than " + std::to_string(kImportMemoryBytes >> 30) +
              " GB of memory; nothing was imported";
  } catch (const std::runtime_error& error) {
    refused = error.what();
  }
  if (json) {
    out << JsonText(nlohmann::json{{"error", refused}}) << "\n";
    return 1;
  }
  throw CommandError(path + ": " + refused, 1);
}

}  // namespace emulator::cli
