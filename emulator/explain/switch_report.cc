#include "emulator/explain/switch_report.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <set>

#include "KivTools/rules/switch_state.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "common/text.h"
#include "emulator/base/ascii_text.h"
#include "emulator/explain/last_switch.h"
#include "emulator/setup/device_builder.h"
#include "emulator/setup/profile.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/storage/registry_text.h"
#include "platform/emulated/storage/service_text.h"

namespace emulator {

namespace {

namespace em = platform::emulated;
using platform::FileTime;
using platform::WideToMultiByte;

// The programs write their first data files with this mode current: the
// mode a device is in before its first switch.
constexpr int kModeOfNewDataFiles = 3;
constexpr FileTime kSecond = 10'000'000;

// Value places compared as the registry compares names: ignoring case.
std::string PlaceKey(const ValuePlace& place) {
  return AsciiLower(place.hive + "|" + place.key + "|" + place.name);
}

struct Write {
  ValuePlace place;
  std::string value;
};

// "RegSetValue HKCU \ControlPanel\Volume Volume REG_DWORD 0xFFFFFFFF": the
// key is one word, the name what stands before the type.
std::optional<Write> RegistryWriteOf(std::string_view line) {
  constexpr std::string_view kCall = "RegSetValue ";
  if (!line.starts_with(kCall)) {
    return std::nullopt;
  }
  line.remove_prefix(kCall.size());
  const size_t hiveEnd = line.find(' ');
  const size_t keyEnd = hiveEnd == std::string_view::npos ? hiveEnd : line.find(' ', hiveEnd + 1);
  const size_t type = keyEnd == std::string_view::npos ? keyEnd : line.find(" REG_", keyEnd);
  if (type == std::string_view::npos) {
    return std::nullopt;
  }
  const size_t typeEnd = line.find(' ', type + 1);
  std::string name(line.substr(keyEnd + 1, type - keyEnd - 1));
  if (name == "\"\"") {
    name.clear();
  }
  return Write{{std::string(line.substr(0, hiveEnd)),
                std::string(line.substr(hiveEnd + 1, keyEnd - hiveEnd - 1)), name},
               typeEnd == std::string_view::npos ? "" : std::string(line.substr(typeEnd + 1))};
}

std::optional<Write> WriteOf(std::string_view line) {
  if (std::optional<Write> write = RegistryWriteOf(line)) {
    return write;
  }
  if (std::optional<StateWrite> state = StateWriteOf(line)) {
    return Write{state->place, state->value};
  }
  return std::nullopt;
}

// The registry values the device was built with, as the journal writes
// values: what a value was before the journal's first write of it.
std::map<std::string, std::string> BuiltValues() {
  std::map<std::string, std::string> values;
  std::optional<std::string> name = em::ReadMeta(kMetaProfile);
  std::optional<Profile> profile = name ? LoadProfile(*name).profile : std::nullopt;
  if (!profile) {
    return values;
  }
  for (const ProfileKey& key : profile->keys) {
    const std::string hive(em::HiveName(key.hive));
    for (const ProfileValue& value : key.values) {
      values[PlaceKey({hive, WideToMultiByte(key.path), WideToMultiByte(value.name)})] =
          WideToMultiByte(em::ValueText(value.value));
    }
  }
  return values;
}

// "SendMessage "KivWnd" 0x62E 0 4": the program hands its background window
// the mode whose call settings it just applied.
std::optional<int> ModeLoaded(std::string_view line) {
  static const std::string kLoad = "SendMessage \"" + WideToMultiByte(kiv::kBackgroundWindowTitle) +
                                   "\" " + em::Hex(kiv::KIVM_LOADCALLSETTINGS) + " 0 ";
  if (!line.starts_with(kLoad)) {
    return std::nullopt;
  }
  const std::string number(line.substr(kLoad.size()));
  const int mode = kiv::ReadsAs(platform::MultiByteToWide(number));
  return mode >= kiv::kFirstMode && mode <= kiv::kLastMode ? std::optional(mode) : std::nullopt;
}

// "SetMode 4" from the words the program was started with.
std::optional<int> ModeAsked(std::u16string_view commandLine) {
  constexpr std::u16string_view kWord = u"SetMode ";
  if (!commandLine.starts_with(kWord)) {
    return std::nullopt;
  }
  const int mode = kiv::ReadsAs(commandLine.substr(kWord.size()));
  return mode >= kiv::kFirstMode && mode <= kiv::kLastMode ? std::optional(mode) : std::nullopt;
}

// Where an application's entries end at the latest: at the next
// application of its process, or the journal's end.
int64_t SpanEnd(const std::vector<SwitchRecord>& records, size_t index) {
  for (size_t later = index + 1; later < records.size(); ++later) {
    if (records[later].pid == records[index].pid) {
      return records[later].seq;
    }
  }
  return INT64_MAX;
}

struct Span {
  size_t record = 0;
  int64_t end = 0;
  std::map<std::string, size_t> written;  // place -> index in changes
  bool notifying = false;                 // the notification events, written last, have begun
  bool closed = false;
};

// The notification events are the application's last settings: the first
// other entry of its process after them is no longer part of it.
bool IsNotificationWrite(const std::optional<Write>& write) {
  constexpr std::string_view kNotifications = "\\controlpanel\\notifications\\";
  return write && write->place.hive == "HKCU" &&
         AsciiLower(write->place.key).starts_with(kNotifications);
}

void AddWrite(SwitchEntry& entry, Span& span, const Write& write,
              const std::optional<std::string>& before) {
  const std::string key = PlaceKey(write.place);
  if (auto found = span.written.find(key); found != span.written.end()) {
    entry.changed[found->second].after = write.value;  // written again: the last counts
    return;
  }
  span.written[key] = entry.changed.size();
  entry.changed.push_back({write.place, before, write.value});
}

// A secret is never known to be unchanged: its text is always "***".
bool Unchanged(const ValueChange& change) {
  return change.before && *change.before == change.after && change.after != "***";
}

void CountUnchanged(SwitchEntry& entry) {
  const auto kept = std::remove_if(entry.changed.begin(), entry.changed.end(), Unchanged);
  entry.unchanged = static_cast<int>(entry.changed.end() - kept);
  entry.changed.erase(kept, entry.changed.end());
}

// What the places had before the entry numbered seq: the last write of
// each, else what the device was built with. The journal is read back from
// there in growing steps, only until every place is found: a switch writes
// what the one before it wrote, so a look back is short however long the
// journal has grown.
std::map<std::string, std::string> ValuesBefore(int64_t seq, std::set<std::string> places) {
  std::map<std::string, std::string> values = BuiltValues();
  int64_t before = seq;
  for (int64_t step = 256; before > 1 && !places.empty(); step *= 2) {
    const int64_t after = std::max<int64_t>(0, before - 1 - step);
    const std::vector<em::JournalEntry> rows = em::ReadJournal(after, before);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      if (std::optional<Write> write = WriteOf(row->line)) {
        if (places.erase(PlaceKey(write->place)) > 0) {
          values[PlaceKey(write->place)] = write->value;
        }
      }
    }
    before = after + 1;
  }
  return values;
}

// Reads the journal from the oldest application on: the value each place
// had before each write, and the writes of each application's process
// within its span.
void ReadWrites(const std::vector<SwitchRecord>& records, std::vector<SwitchEntry>& entries) {
  std::vector<Span> spans;
  for (size_t i = 0; i < records.size(); ++i) {
    spans.push_back({i, SpanEnd(records, i), {}});
  }
  const auto inSpan = [&](const em::JournalEntry& row) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
      const SwitchRecord& record = records[span.record];
      return row.pid == record.pid && row.seq >= record.seq && row.seq < span.end;
    });
  };
  const std::vector<em::JournalEntry> rows = em::ReadJournal(records.front().seq - 1);
  // The places an application writes before anyone else wrote them here.
  std::set<std::string> seen;
  std::set<std::string> places;
  for (const em::JournalEntry& row : rows) {
    if (std::optional<Write> write = WriteOf(row.line)) {
      const std::string key = PlaceKey(write->place);
      if (seen.insert(key).second && inSpan(row)) {
        places.insert(key);
      }
    }
  }
  std::map<std::string, std::string> current = ValuesBefore(records.front().seq, places);
  for (const em::JournalEntry& row : rows) {
    std::optional<Write> write = WriteOf(row.line);
    for (Span& span : spans) {
      const SwitchRecord& record = records[span.record];
      if (span.closed || row.pid != record.pid || row.seq < record.seq || row.seq >= span.end) {
        continue;
      }
      const bool notification = IsNotificationWrite(write);
      if (span.notifying && !notification) {
        span.closed = true;
        continue;
      }
      span.notifying = notification;
      SwitchEntry& entry = entries[span.record];
      entry.lastSeq = row.seq;
      entry.ended = row.time;
      if (std::optional<int> mode = ModeLoaded(row.line)) {
        entry.to = mode;
      }
      if (write) {
        auto known = current.find(PlaceKey(write->place));
        AddWrite(entry, span, *write,
                 known == current.end() ? std::nullopt : std::optional(known->second));
      }
    }
    if (write) {
      current[PlaceKey(write->place)] = write->value;
    }
  }
}

struct LogBlock {
  std::string stamp;  // "3-1 11:31:49", as the programs stamp it
  std::vector<ApplyStep> steps;
};

std::vector<LogBlock> ReadApplyLog() {
  std::vector<LogBlock> blocks;
  std::optional<std::filesystem::path> path =
      em::HostPath(std::u16string(kProgramFolder) + u"\\KivLog.txt");
  std::ifstream in(path ? *path : std::filesystem::path());
  constexpr std::string_view kHeading = "  ****Apply Mode****";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.ends_with(kHeading)) {
      blocks.push_back({line.substr(0, line.size() - kHeading.size()), {}});
      continue;
    }
    // "\t- Volume Settings Applied 0s"
    const size_t last = line.rfind(' ');
    if (blocks.empty() || !line.starts_with("\t- ") || last == std::string::npos ||
        !line.ends_with('s')) {
      continue;
    }
    const std::string seconds = line.substr(last + 1, line.size() - last - 2);
    if (seconds.empty() || seconds.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    blocks.back().steps.push_back({line.substr(3, last - 3), std::stoi(seconds)});
  }
  return blocks;
}

std::string LogStamp(FileTime at) {
  const platform::SystemTime t = platform::FileTimeToSystemTime(at);
  return std::to_string(t.day) + "-" + std::to_string(t.month) + " " + std::to_string(t.hour) +
         ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

// Newest with newest: the log's last applications are the journal's last.
void AddLogSteps(std::vector<SwitchEntry>& entries) {
  std::vector<LogBlock> blocks = ReadApplyLog();
  auto block = blocks.rbegin();
  for (auto entry = entries.rbegin(); entry != entries.rend() && block != blocks.rend(); ++entry) {
    // The log's stamp comes just before the first setting.
    const std::string stamps[] = {LogStamp(entry->at), LogStamp(entry->at - kSecond)};
    auto match = std::find_if(block, blocks.rend(), [&](const LogBlock& b) {
      return b.stamp == stamps[0] || b.stamp == stamps[1];
    });
    if (match != blocks.rend()) {
      entry->steps = match->steps;
      block = std::next(match);
    }
  }
}

Json ModeJson(const std::optional<int>& mode) {
  if (!mode) {
    return Json();
  }
  return {{"number", *mode},
          {"name", WideToMultiByte(kiv::ModeName(kProgramFolder, kiv::ToText(*mode)))}};
}

std::string ModeText(const std::optional<int>& mode) {
  return mode ? WideToMultiByte(kiv::ModeName(kProgramFolder, kiv::ToText(*mode))) : "?";
}

std::string Title(const SwitchEntry& entry) {
  return ModeText(entry.from) + " -> " + ModeText(entry.to);
}

std::string BeforeWords(const ValueChange& change) {
  return change.before ? SettingWords(change.place, *change.before)
                       : (change.place.hive.empty() ? "not recorded" : "not set");
}

}  // namespace

std::vector<SwitchEntry> ReadSwitchReport(size_t count) {
  // One more: the mode before the oldest is the one that one applied.
  const std::vector<SwitchRecord> records = FindSwitches(count + 1);
  std::vector<SwitchEntry> entries;
  for (const SwitchRecord& record : records) {
    SwitchEntry entry;
    entry.firstSeq = entry.lastSeq = record.seq;
    entry.at = entry.ended = record.apply.at;
    entry.cause = record.cause;
    entry.program = record.apply.program;
    entry.commandLine = record.apply.commandLine;
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) {
    return entries;
  }
  ReadWrites(records, entries);
  // The mode each applied: as it told its background window, else the
  // mode the device is in for the newest, else the mode its words asked.
  entries.back().to =
      entries.back().to.value_or(kiv::ReadsAs(kiv::ReadSwitchState(kProgramFolder).mode));
  // Before the journal's first, the mode of new data files.
  std::optional<int> before = kModeOfNewDataFiles;
  for (SwitchEntry& entry : entries) {
    if (!entry.to) {
      entry.to = ModeAsked(entry.commandLine);
    }
    entry.from = before;
    before = entry.to;
    CountUnchanged(entry);
  }
  if (entries.size() > count) {
    entries.erase(entries.begin());
  }
  AddLogSteps(entries);
  return entries;
}

Json SwitchReportJson(const std::vector<SwitchEntry>& entries) {
  Json list = Json::array();
  for (const SwitchEntry& entry : entries) {
    Json changed = Json::array();
    for (const ValueChange& change : entry.changed) {
      changed.push_back({{"name", SettingName(change.place)},
                         {"hive", change.place.hive},
                         {"key", change.place.key},
                         {"value", change.place.name},
                         {"before", change.before ? Json(*change.before) : Json()},
                         {"after", change.after},
                         {"beforeWords", BeforeWords(change)},
                         {"afterWords", SettingWords(change.place, change.after)}});
    }
    Json steps = Json::array();
    for (const ApplyStep& step : entry.steps) {
      steps.push_back({{"step", step.text}, {"seconds", step.seconds}});
    }
    list.push_back({{"title", Title(entry)},
                    {"time", em::FormatDeviceTime(entry.at)},
                    {"ended", em::FormatDeviceTime(entry.ended)},
                    {"seconds", (entry.ended - entry.at) / kSecond},
                    {"timing", entry.steps.empty() ? "journal" : "event log"},
                    {"steps", steps},
                    {"from", ModeJson(entry.from)},
                    {"to", ModeJson(entry.to)},
                    {"cause", std::string(kiv::CauseName(entry.cause))},
                    {"program", WideToMultiByte(entry.program)},
                    {"commandLine", WideToMultiByte(entry.commandLine)},
                    {"firstSeq", entry.firstSeq},
                    {"lastSeq", entry.lastSeq},
                    {"changed", changed},
                    {"unchanged", entry.unchanged}});
  }
  return {{"switches", list}};
}

std::string FormatSwitchReport(const std::vector<SwitchEntry>& entries) {
  if (entries.empty()) {
    return "no switch in the journal\n";
  }
  std::string out;
  for (const SwitchEntry& entry : entries) {
    out += em::FormatDeviceTime(entry.at) + "  " + Title(entry) + "  (" +
           std::string(kiv::CauseName(entry.cause)) + ")\n";
    out += "  journal " + std::to_string(entry.firstSeq) + "-" + std::to_string(entry.lastSeq) +
           ", " + std::to_string((entry.ended - entry.at) / kSecond) + " s\n";
    for (const ApplyStep& step : entry.steps) {
      out += "  " + step.text + ": " + std::to_string(step.seconds) + " s\n";
    }
    for (const ValueChange& change : entry.changed) {
      out += "  " + SettingName(change.place) + ": " + BeforeWords(change) + " -> " +
             SettingWords(change.place, change.after) + "\n";
    }
    out += "  " + std::to_string(entry.unchanged) + (entry.unchanged == 1 ? " value" : " values") +
           " written unchanged\n";
  }
  return out;
}

}  // namespace emulator
