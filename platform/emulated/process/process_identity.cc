#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/process.h"

namespace platform {

namespace {

// A word with a blank is quoted, so that SplitCommandLine gives it back whole.
std::u16string JoinWords(int argc, char** argv) {
  std::u16string line;
  for (int i = 1; i < argc; ++i) {
    std::u16string word = MultiByteToWide(argv[i]);
    if (!line.empty()) {
      line += u' ';
    }
    bool quote = word.empty() || word.find_first_of(u" \t") != std::u16string::npos;
    line += quote ? u"\"" + word + u"\"" : word;
  }
  return line;
}

}  // namespace

void ProgramStarted(int argc, char** argv) {
  // A program's device calls commit in bursts; tools and tests, which look
  // at the device between calls, commit each call.
  emulated::EnableCallBursts();
  if (std::getenv("KIV_CMDLINE") != nullptr || argc < 1) {
    return;
  }
  std::u16string module = emulated::CurrentProcessIdentity().modulePath;
  if (module.empty()) {
    std::string name = std::filesystem::path(argv[0]).stem().string();
    module = u"\\Program Files\\Kivanta\\" + MultiByteToWide(name) + u".exe";
  }
  emulated::SetProcessIdentity(module, JoinWords(argc, argv));
}

std::u16string GetModuleFileName() {
  return emulated::CurrentProcessIdentity().modulePath;
}

std::u16string GetCommandLine() {
  return emulated::CurrentProcessIdentity().commandLine;
}

}  // namespace platform
