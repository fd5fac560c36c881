/*
 * Prints the mode changes that PreviewModeChanges finds for the coming days, as lines or as JSON.
 * "--json" is taken out first, so ParseDays sees either no words or exactly "--days N".
 */
#include "emulator/cli/command.h"
#include "emulator/cli/option_words.h"
#include "emulator/cli/process_commands.h"
#include "emulator/explain/device_view.h"
#include "emulator/explain/preview.h"
#include "emulator/operate/duration.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "preview [--days N] [--json]";

int ParseDays(const std::vector<std::string>& args) {
  if (args.empty()) {
    // Without --days the preview covers a week.
    return 7;
  }
  if (args.size() != 2 || args[0] != "--days") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  return ParseDayCount(args[1]);
}

}  // namespace

int PreviewCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  bool json = TakeJsonOption(invocation);
  int days = ParseDays(invocation.args);
  // OpenDevice returns the root as it was given, so a relative one is made absolute before it is
  // passed on.
  std::filesystem::path root = std::filesystem::absolute(OpenDevice(invocation));
  std::vector<ModeChange> changes = PreviewModeChanges(root, days, kDefaultIdleTimeout);
  if (json) {
    out << JsonText(ModeChangesJson(changes)) << "\n";
    return 0;
  }
  for (const ModeChange& change : changes) {
    out << FormatModeChange(change) << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
