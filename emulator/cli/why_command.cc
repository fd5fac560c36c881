#include <algorithm>

#include "emulator/cli/command.h"
#include "emulator/cli/process_commands.h"
#include "emulator/explain/why.h"
#include "emulator/operate/duration.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "why [--days N] [--timeline] [--json]";
constexpr int kDefaultDays = 7;

int ParseDays(const std::vector<std::string>& args) {
  if (args.empty()) {
    return kDefaultDays;
  }
  if (args.size() != 2 || args[0] != "--days") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  const std::string& text = args[1];
  const bool digits = !text.empty() && text.size() <= 3 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int days = digits ? std::stoi(text) : 0;
  if (days < 1 || days > kMaxSpanDays) {
    throw CommandError("'" + text + "' is not a number of days (1 to " +
                       std::to_string(kMaxSpanDays) + ")");
  }
  return days;
}

}  // namespace

int WhyCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  const bool json = TakeJsonOption(invocation);
  std::vector<std::string>& args = invocation.args;
  const auto timeline = std::find(args.begin(), args.end(), "--timeline");
  const PreviewExtent extent =
      timeline == args.end() ? PreviewExtent::UntilNextSwitch : PreviewExtent::AllDays;
  if (timeline != args.end()) {
    args.erase(timeline);
  }
  const int days = ParseDays(args);
  const std::filesystem::path root = std::filesystem::absolute(OpenDevice(invocation));
  const Explanation explanation = ExplainDevice(root, days, kDefaultIdleTimeout, extent);
  if (json) {
    out << JsonText(ExplanationJson(explanation)) << "\n";
  } else {
    out << FormatExplanation(explanation);
  }
  return 0;
}

}  // namespace emulator::cli
