#include "emulator/cli/command.h"
#include "emulator/cli/process_commands.h"
#include "emulator/duration.h"
#include "emulator/preview.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "preview [--days N]";

int ParseDays(const std::vector<std::string>& args) {
  if (args.empty()) {
    return 7;
  }
  if (args.size() != 2 || args[0] != "--days") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  const std::string& text = args[1];
  int days = 0;
  bool digits = !text.empty() && text.size() <= 3 &&
                text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    days = std::stoi(text);
  }
  if (days < 1 || days > kMaxSpanDays) {
    throw CommandError("'" + text + "' is not a number of days (1 to " +
                       std::to_string(kMaxSpanDays) + ")");
  }
  return days;
}

}  // namespace

int PreviewCommand(const Invocation& invocation, std::ostream& out) {
  int days = ParseDays(invocation.args);
  std::filesystem::path root = std::filesystem::absolute(OpenDevice(invocation));
  for (const ModeChange& change : PreviewModeChanges(root, days, kDefaultIdleTimeout)) {
    out << FormatModeChange(change) << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
