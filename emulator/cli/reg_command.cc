/*
 * Reads, writes and lists registry values of the emulated device. RegCommand checks the verb with
 * its word count before it opens the device, then passes the words, verb included, to Get, Set or
 * Dump, so args[1] is the hive and args[2] the key. Names and string data are widened on the way
 * in and turned back into bytes for printing. Get and Dump share ValueLine, so a value's type and
 * data look the same in both.
 */
#include "emulator/cli/command.h"
#include "emulator/explain/device_view.h"
#include "platform/codepage.h"
#include "platform/emulated/storage/registry_text.h"
#include "platform/registry.h"

namespace emulator::cli {

namespace {

using platform::Hive;
using platform::RegKey;
using platform::WideToMultiByte;
namespace text = platform::emulated;

constexpr const char* kUsage =
    "--root DIR reg get HIVE KEY [VALUE] | reg set HIVE KEY VALUE TYPE DATA | "
    "reg dump [HIVE [KEY]]";

Hive HiveArg(const std::string& name) {
  std::optional<Hive> hive = text::ParseHive(name);
  if (!hive) {
    throw CommandError("'" + name + "' is not a hive (HKCU or HKLM)");
  }
  return *hive;
}

std::u16string Wide(const std::string& text) {
  return platform::MultiByteToWide(text);
}

std::string ValueLine(const platform::RegValue& value) {
  return text::TypeName(value.type) + " " + WideToMultiByte(text::ValueText(value));
}

int Get(const std::vector<std::string>& args, std::ostream& out) {
  // Without a VALUE word the query goes to the value whose name is empty.
  std::string name = args.size() == 4 ? args[3] : "";
  std::optional<RegKey> key = RegKey::Open(HiveArg(args[1]), Wide(args[2]));
  if (!key) {
    throw CommandError(args[1] + " " + args[2] + ": no such key", 1);
  }
  std::optional<platform::RegValue> value = key->Query(Wide(name), SIZE_MAX);
  if (!value) {
    throw CommandError(args[1] + " " + args[2] + ": no value \"" + name + "\"", 1);
  }
  out << ValueLine(*value) << "\n";
  return 0;
}

// Accepts what fits 32 bits either as signed or as unsigned, and so parses into 64 bits first.
// "-1" becomes 4294967295 and "0x80000000" becomes 2147483648, while 4294967296 and -2147483649
// are refused. A minus sign is for decimal only.
std::optional<uint32_t> ParseDword(const std::string& data) {
  bool hex = data.starts_with("0x") || data.starts_with("0X");
  std::string digits = hex ? data.substr(2) : data;
  if (digits.empty() || digits[0] == '+' || (hex && digits[0] == '-')) {
    return std::nullopt;
  }
  size_t used = 0;
  int64_t value = 0;
  try {
    value = std::stoll(digits, &used, hex ? 16 : 10);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // stoll stops quietly at the first character it cannot use: "12ab" gives 12 with used at 2 of 4,
  // which this comparison turns into a refusal.
  if (used != digits.size() || value < INT32_MIN || value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// The value that DATA stands for, checked before anything is written.
platform::RegValue ParseData(platform::RegType type, const std::string& data) {
  using platform::RegType;
  if (type == RegType::Dword) {
    std::optional<uint32_t> number = ParseDword(data);
    if (!number) {
      throw CommandError("'" + data + "' is not a DWORD (decimal or 0x hex)");
    }
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    return {type,
            {static_cast<uint8_t>(*number), static_cast<uint8_t>(*number >> 8),
             static_cast<uint8_t>(*number >> 16), static_cast<uint8_t>(*number >> 24)}};
  }
  if (type == RegType::Binary) {
    std::optional<std::vector<uint8_t>> bytes = text::ParseHexBytes(data);
    if (!bytes) {
      throw CommandError("'" + data + "' is not pairs of hex digits");
    }
    return {type, *bytes};
  }
  // Other types carry no bytes from here. Store writes their text straight from the command line
  // word, so this value's data must not be taken for the string.
  return {type, {}};
}

bool Store(const RegKey& key, const std::u16string& name, const platform::RegValue& value,
           const std::string& data) {
  // The branches mirror ParseData: DWORD and binary values are written from the parsed bytes,
  // anything else from the original word.
  switch (value.type) {
    case platform::RegType::Dword:
      return key.SetDword(name, text::DwordOf(value.data));
    case platform::RegType::Binary:
      return key.SetBinary(name, value.data);
    default:
      return key.SetString(name, Wide(data));
  }
}

int Set(const std::vector<std::string>& args) {
  Hive hive = HiveArg(args[1]);
  std::optional<platform::RegType> type = text::ParseTypeName(args[4]);
  if (!type) {
    throw CommandError("'" + args[4] + "' is not a type (REG_DWORD, REG_SZ, REG_BINARY)");
  }
  // Parsing comes before Create, so data that doesn't fit its type throws before the key is
  // touched.
  platform::RegValue value = ParseData(*type, args[5]);
  std::optional<RegKey> key = RegKey::Create(hive, Wide(args[2]));
  if (!key || !Store(*key, Wide(args[3]), value, args[5])) {
    throw CommandError("cannot write " + args[1] + " " + args[2], 1);
  }
  return 0;
}

int Dump(const std::vector<std::string>& args, std::ostream& out) {
  std::vector<Hive> hives = {Hive::CurrentUser, Hive::LocalMachine};
  if (args.size() > 1) {
    hives = {HiveArg(args[1])};
  }
  std::u16string path = args.size() > 2 ? Wide(args[2]) : u"";
  // Brings the path to one form: no backslash at the end, one in front. "Software\" becomes
  // "\Software", and a lone "\" becomes empty, which opens the hive's root just as a missing KEY
  // does.
  while (path.ends_with(u'\\')) {
    path.pop_back();
  }
  if (!path.empty() && !path.starts_with(u'\\')) {
    path.insert(path.begin(), u'\\');
  }
  for (Hive hive : hives) {
    std::optional<RegKey> key = RegKey::Open(hive, path);
    if (!key) {
      throw CommandError(args[1] + " " + args[2] + ": no such key", 1);
    }
    WalkRegistry(hive, *key, path,
                 [&out](Hive hive, const std::u16string& keyPath, const RegKey::NamedValue& value) {
                   // An empty path or value name would leave a gap in the line, so the root shows
                   // as a backslash and an unnamed value as a pair of quotes. That keeps the
                   // columns in place.
                   std::string shown = WideToMultiByte(keyPath.empty() ? u"\\" : keyPath);
                   std::string name = value.name.empty() ? "\"\"" : WideToMultiByte(value.name);
                   out << text::HiveName(hive) << ' ' << shown << ' ' << name << ' '
                       << ValueLine(value.value) << '\n';
                 });
  }
  return 0;
}

}  // namespace

int RegCommand(const Invocation& invocation, std::ostream& out) {
  const std::vector<std::string>& args = invocation.args;
  std::string verb = args.empty() ? "" : args[0];
  // Get, Set and Dump index args without checking its size; these counts are what makes that
  // possible. A bare "reg" has the empty verb and ends in the usage error.
  bool valid = (verb == "get" && (args.size() == 3 || args.size() == 4)) ||
               (verb == "set" && args.size() == 6) || (verb == "dump" && args.size() <= 3);
  if (!valid) {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  OpenDevice(invocation);
  if (verb == "get") {
    return Get(args, out);
  }
  return verb == "set" ? Set(args) : Dump(args, out);
}

}  // namespace emulator::cli
