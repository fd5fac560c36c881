/*
 * Shows, sets or advances the emulated device's clock. ClockCommand checks the verb, opens the
 * device and then goes to Show, Change or Advance; for advance and next, ParseAdvance first turns
 * the words into an AdvanceArgs. Advance needs a frozen clock, lets SpanOf reduce a duration, a
 * moment or the next mode change to one span, and hands that to AdvanceFrozenClock. The starts
 * that fired along the way are then reported, the failed ones on the error stream.
 */
#include <filesystem>
#include <iostream>
#include <sstream>

#include "emulator/cli/command.h"
#include "emulator/cli/option_words.h"
#include "emulator/cli/process_commands.h"
#include "emulator/explain/preview.h"
#include "emulator/operate/clock_advance.h"
#include "emulator/operate/duration.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage =
    "clock show | set \"YYYY-MM-DD HH:MM:SS\" | offset MILLISECONDS | real | "
    "advance DURATION|--to \"YYYY-MM-DD HH:MM:SS\" [--timeout SECONDS] | "
    "next [--days N] [--timeout SECONDS]";

void Show(std::ostream& out) {
  using namespace platform::emulated;
  ClockState state = GetClockState();
  out << FormatDeviceTime(DeviceNow()) << (state.frozen ? " frozen" : " real");
  // A frozen clock never shows an offset, and a running one shows it only when it is not zero.
  if (!state.frozen && state.offsetMs != 0) {
    out << " offset " << state.offsetMs;
  }
  out << "\n";
}

// Returns false when the clock could not be made real or frozen, which ClockCommand turns into its
// general error; a refused offset throws here with a reason of its own.
bool Change(const std::vector<std::string>& args) {
  using namespace platform::emulated;
  if (args[0] == "real" && args.size() == 1) {
    return SetClockReal();
  }
  if (args[0] == "set" && args.size() == 2) {
    std::optional<platform::SystemTime> time = ParseDeviceTime(args[1]);
    if (!time) {
      throw CommandError("'" + args[1] + "' is not a time \"YYYY-MM-DD HH:MM:SS\"");
    }
    return SetClockFrozen(*time);
  }
  if (args[0] == "offset" && args.size() == 2) {
    size_t used = 0;
    int64_t offset = 0;
    try {
      offset = std::stoll(args[1], &used);
    } catch (const std::exception&) {
    }
    // used stays 0 when stoll throws, for text that is no number as well as for one too large.
    // "250ms" sets it to 3 of 5 characters, and is refused too.
    if (used == 0 || used != args[1].size()) {
      throw CommandError("'" + args[1] + "' is not a number of milliseconds");
    }
    if (!SetClockOffset(offset)) {
      throw CommandError("'" + args[1] + "' would move the clock outside the years 1601 to 9999");
    }
    return true;
  }
  throw CommandError(std::string("usage: kivdevice ") + kUsage);
}

// A FileTime counts steps of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr platform::FileTime kDay = 864'000'000'000;
constexpr int kDefaultNextDays = 7;

// Where an advance goes: a span, a moment, or the next mode change.
struct AdvanceArgs {
  // Says which field counts: span for Span, moment for Moment, days for NextChange. idleTimeout
  // holds for all three.
  enum class To { Span, Moment, NextChange } to = To::Span;
  platform::FileTime span = 0;
  platform::FileTime moment = 0;
  int days = kDefaultNextDays;  // how far to look for the next change
  std::string given;            // the words that said where to
  std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;
};

// "advance DURATION", "advance --to TIME", "next [--days N]"; each may end
// in "--timeout SECONDS".
AdvanceArgs ParseAdvance(std::vector<std::string> args) {
  AdvanceArgs parsed;
  // Cuts the trailing pair off this copy of the words, so the forms below see only their own:
  // "advance 25m --timeout 60" goes on as two words. Three words are the least, because the verb
  // must remain as args[0].
  if (args.size() >= 3 && args[args.size() - 2] == "--timeout") {
    parsed.idleTimeout = ParseIdleTimeout(args.back());
    args.resize(args.size() - 2);
  }
  const std::string usage = std::string("usage: kivdevice ") + kUsage;
  if (args[0] == "next") {
    parsed.to = AdvanceArgs::To::NextChange;
    parsed.given = "next";
    if (args.size() == 3 && args[1] == "--days") {
      parsed.days = ParseDayCount(args[2]);
    } else if (args.size() != 1) {
      throw CommandError(usage);
    }
    return parsed;
  }
  if (args.size() == 3 && args[1] == "--to") {
    std::optional<platform::SystemTime> time = platform::emulated::ParseDeviceTime(args[2]);
    if (!time) {
      throw CommandError("'" + args[2] + "' is not a time \"YYYY-MM-DD HH:MM:SS\"");
    }
    parsed.to = AdvanceArgs::To::Moment;
    parsed.given = args[2];
    parsed.moment = platform::SystemTimeToFileTime(*time);
    return parsed;
  }
  if (args.size() != 2) {
    throw CommandError(usage);
  }
  std::optional<platform::FileTime> span = ParseDuration(args[1]);
  if (!span) {
    throw CommandError("'" + args[1] +
                       "' is not a duration (e.g. 90s, 25m, 2h, 3d, 1h30m; at most " +
                       std::to_string(kMaxSpanDays) + "d)");
  }
  parsed.span = *span;
  parsed.given = args[1];
  return parsed;
}

// The span from the frozen clock to the moment asked for: a time, or the
// next mode change a preview of the copy finds (printed first).
platform::FileTime SpanOf(const Invocation& invocation, const AdvanceArgs& parsed,
                          std::ostream& out) {
  using namespace platform::emulated;
  const platform::FileTime now = GetClockState().frozenAt;
  platform::FileTime moment = parsed.moment;
  // A duration is already a span; the limits below are for spans worked out from a moment.
  if (parsed.to == AdvanceArgs::To::Span) {
    return parsed.span;
  }
  if (parsed.to == AdvanceArgs::To::NextChange) {
    const std::filesystem::path root = std::filesystem::absolute(OpenDevice(invocation));
    // UntilNextSwitch asks for no more than is used here: just the first change is printed and
    // becomes the moment. The idle timeout applies to this preview as well as to the advance that
    // follows.
    const std::vector<ModeChange> changes = ModeChangesOf(
        PreviewSwitchEvents(root, parsed.days, parsed.idleTimeout, PreviewExtent::UntilNextSwitch)
            .events);
    if (changes.empty()) {
      throw CommandError("no mode change within " + std::to_string(parsed.days) +
                             (parsed.days == 1 ? " day" : " days") + "; the clock stays at " +
                             FormatDeviceTime(now),
                         1);
    }
    out << "next  " << FormatModeChange(changes.front()) << "\n";
    moment = changes.front().at;
  }
  if (moment < now) {
    throw CommandError("'" + FormatDeviceTime(moment) + "' is before the clock's " +
                       FormatDeviceTime(now) + "; set it with kivdevice clock set");
  }
  // The moment is not before now at this point, so the difference cannot fall below zero. Exactly
  // kMaxSpanDays days is still allowed, and a moment equal to now gives a span of zero.
  if (moment - now > kMaxSpanDays * kDay) {
    throw CommandError("'" + FormatDeviceTime(moment) + "' is more than " +
                       std::to_string(kMaxSpanDays) + " days ahead");
  }
  return moment - now;
}

// The frozen clock is moved from start to start; a running clock is left
// alone (it would move on during the starts, and an offset jump would skip
// the order of the starts).
int Advance(const Invocation& invocation, const AdvanceArgs& parsed, std::ostream& out) {
  using namespace platform::emulated;
  if (!GetClockState().frozen) {
    throw CommandError("clock " + invocation.args[0] +
                           " needs a frozen clock; freeze it first with kivdevice clock set "
                           "\"YYYY-MM-DD HH:MM:SS\"",
                       1);
  }
  const platform::FileTime span = SpanOf(invocation, parsed, out);
  // The last time "clock set" takes.
  const platform::FileTime last =
      platform::SystemTimeToFileTime(platform::SystemTime{9999, 12, 0, 31, 23, 59, 59, 999});
  // Tests the end before anything is moved. From 9999-12-31 00:00:00, 23h still fits, but 1d puts
  // last - span at 9999-12-30 23:59:59.999, earlier than the clock, and is refused.
  if (GetClockState().frozenAt > last - span) {
    throw CommandError("'" + parsed.given +
                       "' would move the clock past the year 9999; it stays at " +
                       FormatDeviceTime(DeviceNow()));
  }
  AdvanceOutcome outcome = AdvanceFrozenClock(span, parsed.idleTimeout);
  int failed = 0;
  // Reported before the busy check, whose throw would otherwise lose the starts made before the
  // wait gave up. A negative hostPid marks a start that failed; it is counted and the loop goes
  // on.
  for (const FiredRequest& fired : outcome.fired) {
    std::string path = platform::WideToMultiByte(fired.request.path);
    if (fired.hostPid < 0) {
      ++failed;
      ErrorStream(invocation) << "kivdevice: " << FormatDeviceTime(fired.firedAt)
                              << " cannot start " << path << ": " << fired.error << "\n";
    } else {
      out << FormatDeviceTime(fired.firedAt) << " started " << path << " AppRunAtTime\n";
    }
  }
  if (outcome.busy) {
    std::ostringstream message;
    // Dividing by 1000.0 keeps parts of a second: 1500 ms reads "1.5 s".
    message << "the device is not idle after " << parsed.idleTimeout.count() / 1000.0
            << " s: waited for " << platform::WideToMultiByte(*outcome.busy)
            << "; the clock stays at " << FormatDeviceTime(DeviceNow());
    throw CommandError(message.str(), 1);
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int ClockCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 1, 5, kUsage);
  const std::string& verb = invocation.args[0];
  // show followed by more words does not count as show, and ends in the usage error below.
  bool show = verb == "show" && invocation.args.size() == 1;
  if (!show && verb != "set" && verb != "offset" && verb != "real" && verb != "advance" &&
      verb != "next") {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  if (verb == "advance" || verb == "next") {
    // Bad words fail before the device is opened.
    const AdvanceArgs parsed = ParseAdvance(invocation.args);
    OpenDevice(invocation);
    return Advance(invocation, parsed, out);
  }
  OpenDevice(invocation);
  // show skips Change and its checks. For set, offset and real the words after the verb are
  // checked inside Change, when the device is already open.
  if (!show && !Change(invocation.args)) {
    throw CommandError("cannot change the clock", 1);
  }
  if (show) {
    Show(out);
  }
  return 0;
}

}  // namespace emulator::cli
