/*
 * Prints a report of the last switches, ten unless --last gives another number, as text or JSON
 * made from the same entries.
 */
#include "emulator/cli/command.h"
#include "emulator/cli/option_words.h"
#include "emulator/explain/switch_report.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "switches [--last N] [--json]";
constexpr size_t kDefaultLast = 10;
constexpr size_t kMostLast = 10'000;

size_t ParseLast(const std::vector<std::string>& args) {
  if (args.empty()) {
    return kDefaultLast;
  }
  if (args.size() != 2 || args[0] != "--last") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  // The count must lie between 1 and kMostLast.
  return static_cast<size_t>(ParseCount(args[1], 1, kMostLast, "switches"));
}

}  // namespace

int SwitchesCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  const bool json = TakeJsonOption(invocation);
  // Has to follow TakeJsonOption: ParseLast accepts no words or exactly two, so "--last 5 --json"
  // would fail with --json still among them.
  const size_t last = ParseLast(invocation.args);
  OpenDevice(invocation);
  const std::vector<SwitchEntry> entries = ReadSwitchReport(last);
  if (json) {
    out << JsonText(SwitchReportJson(entries)) << "\n";
  } else {
    out << FormatSwitchReport(entries);
  }
  return 0;
}

}  // namespace emulator::cli
