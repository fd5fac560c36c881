/*
 * Explains the device's state and coming days as text or JSON, by stripping the options one after
 * another until only --days is left to parse.
 */
#include <algorithm>

#include "emulator/cli/command.h"
#include "emulator/cli/option_words.h"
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
  return ParseDayCount(args[1]);
}

}  // namespace

int WhyCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  const bool json = TakeJsonOption(invocation);
  std::vector<std::string>& args = invocation.args;
  const auto timeline = std::find(args.begin(), args.end(), "--timeline");
  // Settled before the erase below, which invalidates the iterator that this comparison uses.
  const PreviewExtent extent =
      timeline == args.end() ? PreviewExtent::UntilNextSwitch : PreviewExtent::AllDays;
  if (timeline != args.end()) {
    // Only the first --timeline is removed; a second one stays behind and makes ParseDays throw
    // the usage error.
    args.erase(timeline);
  }
  const int days = ParseDays(args);
  // OpenDevice hands back the device's folder, made absolute here so that it no longer depends on
  // the working directory.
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
