#include "emulator/cli/command.h"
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
  const std::string& text = args[1];
  const bool digits = !text.empty() && text.size() <= 5 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const size_t last = digits ? std::stoul(text) : 0;
  if (last < 1 || last > kMostLast) {
    throw CommandError("'" + text + "' is not a number of switches (1 to " +
                       std::to_string(kMostLast) + ")");
  }
  return last;
}

}  // namespace

int SwitchesCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  const bool json = TakeJsonOption(invocation);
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
