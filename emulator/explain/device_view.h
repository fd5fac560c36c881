// What the device holds, as JSON: the same data for `kivdevice ... --json`
// and the web screen's API, read from this process's device.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emulator/explain/preview.h"
#include "platform/registry.h"

namespace emulator {

using Json = nlohmann::json;

// The visible windows, topmost first: title, rectangle, display list and
// controls (their kind, text, style, state, items and scroll position), with
// the screen's size and the soft input panel.
Json ScreenJson();

// Device states by name (the password's digest shown as "***").
Json StatesJson();

struct JournalFilter {
  int64_t since = 0;
  std::string call;     // entries whose call starts with this, ignoring case
  std::string process;  // entries of this program, ignoring case
  size_t limit = 0;     // the newest this many; 0 for all
  int64_t before = 0;   // only entries before this number; 0 for all
};
// {"last": newest sequence number, "entries": [...], "first": the oldest
// entry's number, "older": whether the limit left older entries out}.
Json JournalJson(const JournalFilter& filter);

Json WakeupsJson();
Json RadioStateJson();
Json CalendarJson();
// The appointments after that id, at most limit, in id order:
// {"appointments": [...], "next": the id to ask after, or null at the end}.
Json CalendarPageJson(int64_t afterId, size_t limit);
Json ContactsJson();
Json ClockJson();
// Every value of both hives: hive, key, name, type and data as text.
Json RegistryJson();

// Calls visit for every value of key (opened at path), then of its subkeys
// in turn, depth first.
using RegistryVisitor = std::function<void(platform::Hive hive, const std::u16string& path,
                                           const platform::RegKey::NamedValue& value)>;
void WalkRegistry(platform::Hive hive, const platform::RegKey& key, const std::u16string& path,
                  const RegistryVisitor& visit);
Json ModeChangesJson(const std::vector<ModeChange>& changes);

// UTF-8 text of JSON; invalid bytes replaced.
std::string JsonText(const Json& value, int indent = -1);

}  // namespace emulator
