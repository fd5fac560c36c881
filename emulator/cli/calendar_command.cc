/*
 * Carries out the calendar verbs: CalendarCommand picks a branch by the first word and the number
 * of words, and a form that fits no branch ends in the usage error. Words are turned into an
 * Appointment, an id or a time range before OpenDevice is called, and the calendar is read or
 * changed after it; import instead passes the whole invocation to RunImport. Errors in the words
 * typed are thrown as CommandError with its default second argument, while failures of the
 * calendar itself, including nothing found to remove, pass 1.
 */
#include <charconv>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "emulator/cli/command.h"
#include "emulator/cli/import_file.h"
#include "emulator/cli/option_words.h"
#include "emulator/explain/device_view.h"
#include "emulator/import/calendar_import.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/pim/calendar_store.h"

namespace emulator::cli {

namespace {

using platform::emulated::Appointment;
using platform::emulated::Repeat;

constexpr const char* kUsage =
    "calendar add --start \"YYYY-MM-DD HH:MM\" --end \"YYYY-MM-DD HH:MM\" [--busy 0-3] "
    "[--categories TEXT] [--allday] [--repeat daily|weekly --until YYYY-MM-DD] "
    "[--subject TEXT] | list [--json] | rm ID | rm --file NAME | rm --event UID | "
    "import [--json] FILE.ics | occurrences --from YYYY-MM-DD "
    "--to YYYY-MM-DD [--json]";

// The length test pins the form to minutes: "2024-05-03 09:30" has 16 characters, while the 19 of
// a time with seconds are refused even where ParseDeviceTime takes them.
platform::FileTime ParseTime(const std::string& option, const std::string& text) {
  std::optional<platform::SystemTime> time = platform::emulated::ParseDeviceTime(text);
  if (!time || text.size() != 16) {
    throw CommandError(option + ": '" + text + "' is not a time \"YYYY-MM-DD HH:MM\"");
  }
  return platform::SystemTimeToFileTime(*time);
}

// Gives midnight at the start of the day, by adding " 00:00" to the ten characters of the date.
// The length is tested first, so a text that already holds a time is never extended.
platform::FileTime ParseDay(const std::string& option, const std::string& text) {
  std::optional<platform::SystemTime> time =
      text.size() == 10 ? platform::emulated::ParseDeviceTime(text + " 00:00") : std::nullopt;
  if (!time) {
    throw CommandError(option + ": '" + text + "' is not a date \"YYYY-MM-DD\"");
  }
  return platform::SystemTimeToFileTime(*time);
}

int ParseBusy(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '3') {
    throw CommandError("--busy: '" + text + "' is not a busy status 0-3");
  }
  return text[0] - '0';
}

std::string Required(const OptionWords& words, const std::string& option) {
  auto found = words.values.find(option);
  if (found == words.values.end()) {
    throw CommandError(std::string("calendar needs ") + option + " (usage: kivdevice " + kUsage +
                       ")");
  }
  return found->second;
}

// An option left out and one given as an empty text come back alike; callers that must tell them
// apart ask words.values.contains.
std::string Optional(const OptionWords& words, const std::string& option) {
  auto found = words.values.find(option);
  return found == words.values.end() ? std::string() : found->second;
}

// Leaves the appointment unrepeated when neither option is given, and otherwise insists on both.
// Needs appointment.start to be set already, as the end of the repeat is compared with it.
void ReadRepeat(const OptionWords& words, Appointment& appointment) {
  std::string repeat = Optional(words, "--repeat");
  bool hasUntil = words.values.contains("--until");
  if (repeat.empty() && !hasUntil) {
    return;
  }
  if (repeat != "daily" && repeat != "weekly") {
    throw CommandError(repeat.empty() ? "--until needs --repeat daily|weekly"
                                      : "--repeat: '" + repeat + "' is not daily or weekly");
  }
  if (!hasUntil) {
    throw CommandError("--repeat needs --until YYYY-MM-DD");
  }
  appointment.repeat = repeat == "daily" ? Repeat::Daily : Repeat::Weekly;
  appointment.repeatUntil = ParseDay("--until", Required(words, "--until"));
  constexpr platform::FileTime kDay = 864'000'000'000;
  // Dividing and multiplying by kDay drops the time of day, since FileTime counts 100-nanosecond
  // steps from a midnight. A start at 2024-05-03 14:00 is compared as 2024-05-03 00:00, so --until
  // 2024-05-03 passes and 2024-05-02 does not.
  if (appointment.repeatUntil < appointment.start / kDay * kDay) {
    throw CommandError("--until lies before the day of --start");
  }
}

Appointment ParseAppointment(const std::vector<std::string>& args) {
  OptionWords words = ParseOptionWords(
      args, 1, {"--start", "--end", "--busy", "--categories", "--repeat", "--until", "--subject"},
      {"--allday"});
  Appointment appointment;
  appointment.start = ParseTime("--start", Required(words, "--start"));
  appointment.end = ParseTime("--end", Required(words, "--end"));
  // Equal times pass, so an appointment may last no time at all.
  if (appointment.end < appointment.start) {
    throw CommandError("--end lies before --start");
  }
  if (words.values.contains("--busy")) {
    appointment.busyStatus = ParseBusy(words.values.at("--busy"));
  }
  appointment.allDay = words.flags.contains("--allday");
  appointment.categories = platform::MultiByteToWide(Optional(words, "--categories"));
  appointment.subject = platform::MultiByteToWide(Optional(words, "--subject"));
  ReadRepeat(words, appointment);
  return appointment;
}

std::string Minutes(platform::FileTime time) {
  return platform::emulated::FormatDeviceTime(time).substr(0, 16);
}

std::string RepeatText(const Appointment& appointment) {
  switch (appointment.repeat) {
    case Repeat::Daily:
      return "daily until " + Minutes(appointment.repeatUntil).substr(0, 10);
    case Repeat::Weekly:
      return "weekly until " + Minutes(appointment.repeatUntil).substr(0, 10);
    case Repeat::None:
      break;
  }
  return "none";
}

// An imported event is one line, with how many occurrences it has.
int List(std::ostream& out) {
  auto list = platform::emulated::ListAppointments();
  if (!list) {
    throw CommandError("cannot read the calendar", 1);
  }
  // First pass: counts the stored rows of each imported event by uid. last is overwritten by each
  // row, so it ends as the start of the row that comes last in the list.
  std::map<std::u16string, std::pair<int, platform::FileTime>> series;
  for (const platform::emulated::StoredAppointment& stored : *list) {
    if (!stored.appointment.uid.empty()) {
      auto& [count, last] = series[stored.appointment.uid];
      ++count;
      last = stored.appointment.start;
    }
  }
  std::set<std::u16string> shown;
  for (const platform::emulated::StoredAppointment& stored : *list) {
    const Appointment& a = stored.appointment;
    // insert reports false for a uid seen before, so an event's first row speaks for the rest.
    // Rows without a uid each get their own line.
    if (!a.uid.empty() && !shown.insert(a.uid).second) {
      continue;
    }
    std::string repeat = RepeatText(a);
    // An event stored as five rows reads "5 occurrences until" and the last row's day; one stored
    // as a single row keeps the text of its own repeat.
    if (!a.uid.empty() && series[a.uid].first > 1) {
      repeat = std::to_string(series[a.uid].first) + " occurrences until " +
               Minutes(series[a.uid].second).substr(0, 10);
    }
    out << stored.oid << " " << Minutes(a.start) << " " << Minutes(a.end) << " busy "
        << a.busyStatus << " allday " << (a.allDay ? "yes" : "no") << " categories \""
        << platform::WideToMultiByte(a.categories) << "\" repeat " << repeat << " subject \""
        << platform::WideToMultiByte(a.subject) << "\"";
    if (!a.source.empty()) {
      out << " from \"" << platform::WideToMultiByte(a.source) << "\"";
    }
    out << "\n";
  }
  return 0;
}

int64_t ParseId(const std::string& text) {
  int64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops at the first character it cannot use, so "12x" leaves end short of the text's
  // end. Numbers too large for int64_t set error, and zero or less is no id.
  if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
    throw CommandError("'" + text + "' is not an appointment id");
  }
  return id;
}

// libical holds the whole calendar in memory, several times its size.
constexpr size_t kMaxCalendarBytes = 64'000'000;

int Import(const Invocation& invocation, std::ostream& out) {
  // What it imports is known by the file's name, to be removed by it.
  const std::u16string source = platform::MultiByteToWide(
      std::filesystem::path(invocation.args.empty() ? "" : invocation.args.back())
          .filename()
          .string());
  // Both the readable and the JSON report come from one result, so the text is imported once
  // whichever of them is printed.
  return RunImport(invocation, out, kMaxCalendarBytes, [&](const std::string& text) {
    emulator::CalendarImport result = emulator::ImportCalendar(text, source);
    return ImportDone{emulator::FormatImport(result), emulator::ImportJson(result)};
  });
}

int Occurrences(const Invocation& invocation, std::ostream& out) {
  OptionWords words = ParseOptionWords(invocation.args, 1, {"--from", "--to"}, {"--json"});
  constexpr platform::FileTime kDay = 864'000'000'000;
  platform::FileTime from = ParseDay("--from", Required(words, "--from"));
  // --to names a whole day, so the range runs to the midnight after it. The same date for both
  // options gives 24 hours, while a --to one day before --from makes the two ends equal and is
  // refused below.
  platform::FileTime to = ParseDay("--to", Required(words, "--to")) + kDay;
  if (to <= from) {
    throw CommandError("--to lies before --from");
  }
  OpenDevice(invocation);
  auto list = emulator::ListOccurrences(from, to);
  if (!list) {
    throw CommandError("cannot read the calendar", 1);
  }
  if (words.flags.contains("--json")) {
    out << emulator::OccurrencesJson(*list).dump() << "\n";
    return 0;
  }
  for (const emulator::Occurrence& occurrence : *list) {
    out << emulator::FormatOccurrence(occurrence) << "\n";
  }
  return 0;
}

}  // namespace

int CalendarCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 1, 30, kUsage);
  const std::vector<std::string>& args = invocation.args;
  const std::string& verb = args[0];
  if (verb == "add") {
    Appointment appointment = ParseAppointment(args);
    OpenDevice(invocation);
    std::optional<int64_t> id = platform::emulated::AddAppointment(appointment);
    if (!id) {
      throw CommandError("cannot add the appointment", 1);
    }
    out << *id << "\n";
    return 0;
  }
  if (args[0] == "list" && args.size() == 2 && args[1] == "--json") {
    OpenDevice(invocation);
    out << JsonText(CalendarJson()) << "\n";
    return 0;
  }
  if (verb == "list" && args.size() == 1) {
    OpenDevice(invocation);
    return List(out);
  }
  if (verb == "import") {
    return Import(invocation, out);
  }
  if (verb == "occurrences") {
    return Occurrences(invocation, out);
  }
  // Both forms take a name instead of an id. "rm --file" without a name has two words and so
  // reaches ParseId below, which refuses "--file" as an id.
  if (verb == "rm" && args.size() == 3 && (args[1] == "--file" || args[1] == "--event")) {
    OpenDevice(invocation);
    const std::u16string value = platform::MultiByteToWide(args[2]);
    int removed = 0;
    // A CalendarError becomes a CommandError with the same text, the kind of error the rest of
    // this function throws.
    try {
      removed = args[1] == "--file" ? emulator::DeleteImportedFile(value)
                                    : emulator::DeleteImportedEvent(value);
    } catch (const emulator::CalendarError& error) {
      throw CommandError(error.what(), 1);
    }
    if (removed == 0) {
      throw CommandError(
          std::string(args[1] == "--file" ? "nothing was imported from " : "no imported event ") +
              args[2],
          1);
    }
    out << "removed " << removed << (removed == 1 ? " appointment" : " appointments") << "\n";
    return 0;
  }
  if (verb == "rm" && args.size() == 2) {
    int64_t id = ParseId(args[1]);
    OpenDevice(invocation);
    if (!platform::emulated::DeleteAppointment(id)) {
      throw CommandError("no appointment " + args[1], 1);
    }
    return 0;
  }
  throw CommandError(std::string("usage: kivdevice ") + kUsage);
}

}  // namespace emulator::cli
