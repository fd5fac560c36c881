/*
 * Prints the device's journal, one entry a line or as JSON, optionally from a sequence number
 * given with --since. The words are checked in full before the device is opened.
 */
#include "emulator/cli/command.h"
#include "emulator/explain/device_view.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/journal_entries.h"

namespace emulator::cli {

int JournalCommand(const Invocation& given, std::ostream& out) {
  constexpr const char* kUsage = "--root DIR journal [--since SEQ] [--json]";
  Invocation invocation = given;
  bool json = TakeJsonOption(invocation);
  ExpectArgs(invocation, 0, 2, kUsage);
  int64_t since = 0;
  if (!invocation.args.empty()) {
    // Stays 0 when the words are not "--since SEQ" or stoll throws, so a lone word is refused
    // before args[1] is read. For "12x" stoll stops after 2 of 3 characters, and the sizes differ.
    size_t used = 0;
    try {
      if (invocation.args.size() == 2 && invocation.args[0] == "--since") {
        since = std::stoll(invocation.args[1], &used);
      }
    } catch (const std::exception&) {
    }
    if (used == 0 || used != invocation.args[1].size()) {
      throw CommandError(std::string("usage: kivdevice ") + kUsage);
    }
  }
  OpenDevice(invocation);
  if (json) {
    JournalFilter filter;
    filter.since = since;
    out << JsonText(JournalJson(filter)) << "\n";
    return 0;
  }
  for (const platform::emulated::JournalEntry& entry : platform::emulated::ReadJournal(since)) {
    out << entry.seq << ' ' << platform::emulated::FormatDeviceTime(entry.time) << ' ' << entry.pid
        << ' ' << entry.line << '\n';
  }
  return 0;
}

}  // namespace emulator::cli
