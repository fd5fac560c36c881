/*
 * Turns the words of a radio command into one event on the emulated radio, or into a printout of
 * the radio's state. RadioCommand settles the option and the number of words, opens the device,
 * and then either prints or hands the words to Inject, which picks the event by verb and word
 * count. Malformed words throw CommandError. An event that returns false becomes a CommandError
 * too, with 1 as its second argument.
 */
#include <charconv>
#include <cstdint>

#include "emulator/cli/command.h"
#include "emulator/explain/device_view.h"
#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/emulated/telephony/ril_calls.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage =
    "radio incoming NUMBER | ring | answer | hangup | dial NUMBER | cell LAC CID | state [--json]";

std::u16string Number(const std::string& text) {
  return platform::MultiByteToWide(text);
}

// Takes plain decimal only: from_chars skips no blanks and accepts no sign for an unsigned type.
// The end check refuses "12a", where parsing stops at the a, and 4294967296 fails as out of range.
uint32_t CellNumber(const std::string& text) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw CommandError("'" + text + "' is not a cell number");
  }
  return value;
}

void ShowState(std::ostream& out) {
  using namespace platform::emulated;
  out << "call " << CallStateName(CurrentCallState()) << "\n";
  out << "caller " << ReadMeta(kMetaCaller).value_or("") << "\n";
  out << "rings " << ReadMetaNumber(kMetaRings, 0) << "\n";
  if (std::optional<ServingCell> cell = CurrentServingCell()) {
    out << "cell " << cell->lac << " " << cell->cellId << "\n";
  } else {
    out << "cell none\n";
  }
  out << "cell reporting " << ReadMeta(kMetaCellReporting).value_or("off") << "\n";
  out << "equipment " << EquipmentState() << "\n";
  for (const std::string& client : DescribeClients()) {
    out << "client " << client << "\n";
  }
}

// The event a verb names; false when the call state refuses it.
bool Inject(const std::vector<std::string>& args) {
  using namespace platform::emulated;
  const std::string& verb = args[0];
  // Each verb is tested together with its word count, so a known verb with too few or too many
  // words falls through to the usage error at the end.
  if (verb == "incoming" && args.size() == 2) {
    return InjectIncomingCall(Number(args[1]));
  }
  if (verb == "dial" && args.size() == 2) {
    return InjectDial(Number(args[1]));
  }
  if (verb == "cell" && args.size() == 3) {
    return SetServingCell(CellNumber(args[1]), CellNumber(args[2]));
  }
  if (args.size() == 1) {
    if (verb == "ring") {
      return InjectRing();
    }
    if (verb == "answer") {
      return ConnectCall();
    }
    if (verb == "hangup") {
      return DisconnectCall();
    }
  }
  throw CommandError(std::string("usage: kivdevice ") + kUsage);
}

}  // namespace

int RadioCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  bool json = TakeJsonOption(invocation);
  ExpectArgs(invocation, 1, 3, kUsage);
  bool state = invocation.args[0] == "state" && invocation.args.size() == 1;
  // Stands before OpenDevice, so a misplaced --json is refused without opening the device.
  if (json && !state) {
    throw CommandError("--json goes with radio state only");
  }
  OpenDevice(invocation);
  if (state) {
    if (json) {
      out << JsonText(RadioStateJson()) << "\n";
    } else {
      ShowState(out);
    }
    return 0;
  }
  // The call state in the message is read after the refusal.
  if (!Inject(invocation.args)) {
    throw CommandError(
        "the radio refuses '" + invocation.args[0] + "' with the call " +
            platform::emulated::CallStateName(platform::emulated::CurrentCallState()),
        1);
  }
  return 0;
}

}  // namespace emulator::cli
