/*
 * Turns raw setting writes into words for a person. StateWriteOf reads a logged call into a place
 * and a value, SettingName gives the place its label, and SettingWords puts the value into words.
 * Both lookups try the fixed table first and then the pattern for notification events, so a table
 * row wins. Whatever neither knows is shown as it was written, not dropped.
 */
#include "emulator/explain/setting_words.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "KivTools/rules/ring_types.h"
#include "emulator/base/ascii_text.h"
#include "platform/codepage.h"

namespace emulator {

namespace {

// How a value is read. SettingWords deals with AsWritten and RingType itself, before it parses a
// number; the other kinds are worded by NumberWords. A new numeric kind needs a case there, or it
// prints as a plain decimal.
enum class Words {
  AsWritten,
  Volume,     // the low 16 bits' share in % (one channel of both, or the only one)
  RingLevel,  // the ring volume's level, 0 to 5
  RingType,   // a ring script, by its name
  Decimal,
  Seconds,
  Minutes,
  FlashMinutes,  // 0: no limit
  OnOff,
  CheckedWhenZero,  // the editor's box is checked when the value is 0
  SoundBits,        // the system sounds that sound
  NotificationBits,
  Rings,
  Bluetooth,
  RadioEquipment,
  DisplayPower,
  Orientation,
};

// One row of the table: the first three fields are matched against a place, the last two say how
// to show it. The views point at string literals, so a copied Setting stays valid.
struct Setting {
  std::string_view hive;  // empty: a device state
  std::string_view key;   // a state's call
  std::string_view name;  // empty: any
  std::string_view label;
  Words words;
};

// Labels as the settings editor shows them; where its field has no caption
// of its own, the mode file's key it stores.
constexpr Setting kSettings[] = {
    {"HKCU", "\\ControlPanel\\Volume", "Volume", "System Volume", Words::Volume},
    {"HKCU", "\\ControlPanel\\Volume", "Ringer", "Phone Volume", Words::Volume},
    {"HKCU", "\\ControlPanel\\SoundCategories\\Ring", "InitVol", "Phone Volume (ring level)",
     Words::RingLevel},
    {"HKCU", "\\ControlPanel\\Phone", "Vol", "Speaker Volume", Words::Volume},
    {"HKCU", "\\ControlPanel\\Phone", "Ringer", "Speaker Volume (ringer)", Words::Volume},
    {"HKCU", "\\ControlPanel\\Volume", "Mute", "Sounds", Words::SoundBits},
    {"HKCU", "\\ControlPanel\\Sounds\\RingTone0", "Script", "Ring Mode", Words::RingType},
    {"HKCU", "\\ControlPanel\\Sounds\\RingTone0", "Sound", "Ring Tone", Words::AsWritten},
    {"HKCU", "\\ControlPanel\\Sounds\\RingTone0", "SavedSound", "Ring Tone (saved)",
     Words::AsWritten},
    {"HKCU", "\\ControlPanel\\AutoPickUp", "AutoPickUp", "AutoPickUp after", Words::OnOff},
    {"HKCU", "\\ControlPanel\\AutoPickUp", "Ring", "AutoPickUp after ... Rings", Words::Rings},
    {"HKCU", "\\ControlPanel\\BackLight", "BacklightOnTap",
     "Turn backlight on with screen tap (on battery)", Words::OnOff},
    {"HKCU", "\\ControlPanel\\BackLight", "BatteryTimeoutUnchecked",
     "Turn Backlight off after (on battery)", Words::CheckedWhenZero},
    {"HKCU", "\\ControlPanel\\BackLight", "BatteryTimeout",
     "Turn Backlight off after (on battery), time", Words::Seconds},
    {"HKCU", "\\ControlPanel\\BackLight", "BrightNess", "Brightness level (on battery)",
     Words::Decimal},
    {"HKCU", "\\ControlPanel\\BackLight", "OnOffBatt", "Backlight on battery", Words::OnOff},
    {"HKCU", "\\ControlPanel\\BackLight", "ACBacklightOnTap",
     "Turn backlight on with screen tap (on power)", Words::OnOff},
    {"HKCU", "\\ControlPanel\\BackLight", "ACTimeoutUnchecked",
     "Turn Backlight off after (on power)", Words::CheckedWhenZero},
    {"HKCU", "\\ControlPanel\\BackLight", "ACTimeout", "Turn Backlight off after (on power), time",
     Words::Seconds},
    {"HKCU", "\\ControlPanel\\BackLight", "ACBrightNess", "Brightness level (on power)",
     Words::Decimal},
    {"HKCU", "\\ControlPanel\\BackLight", "OnOffAC", "Backlight on power", Words::OnOff},
    {"HKLM", "\\System\\CurrentControlSet\\Control\\Power\\Timeouts", "BattSuspendTimeout",
     "On battery power - Turn off device if not used for", Words::Seconds},
    {"HKLM", "\\System\\CurrentControlSet\\Control\\Power\\Timeouts", "ACSuspendTimeout",
     "On external power - Turn off device if not used for", Words::Seconds},
    {"HKCU", "\\Software\\HTC\\BTProfile", "ON", "Headset State", Words::OnOff},
    {"HKLM", "\\Comm\\Security\\LASSD\\AE\\{50C13377-C66D-400C-889E-C316FC4AB374}",
     "AEFrequencyValue", "Password (prompt after, minutes)", Words::Minutes},
    {"", "waveOutSetVolume", "", "System Volume (wave device)", Words::Volume},
    {"", "phoneSetVolume", "", "Speaker Volume (handset)", Words::Volume},
    {"", "BthSetMode", "", "BT State", Words::Bluetooth},
    {"", "RIL_SetEquipmentState", "", "Radio State", Words::RadioEquipment},
    {"", "ChangeRadioState", "", "Wifi State", Words::OnOff},
    {"", "SetPowerManagement", "", "Screen", Words::DisplayPower},
    {"", "ChangeDisplaySettingsEx", "", "Screen (orientation)", Words::Orientation},
    {"", "SetPasswordActive", "", "Password", Words::OnOff},
    {"", "SetPassword", "", "Password (code)", Words::AsWritten},
};

// Ignores ASCII case, as registry key and value names do not depend on it.
bool SameWord(std::string_view a, std::string_view b) {
  return AsciiLower(a) == AsciiLower(b);
}

// The first matching row wins, so a row with an empty name, which takes any name, would hide later
// rows for the same hive and key. Returns null when no row fits.
const Setting* Find(const ValuePlace& place) {
  for (const Setting& setting : kSettings) {
    if (SameWord(setting.hive, place.hive) && SameWord(setting.key, place.key) &&
        (setting.name.empty() || SameWord(setting.name, place.name))) {
      return &setting;
    }
  }
  return nullptr;
}

// Takes decimal, or hex after 0x, and only if the whole text is digits: "0x1F" gives 31, while
// "12ab", "-1", a bare "0x", an empty text and a number beyond 64 bits give nothing. A leading
// zero does not mean octal.
std::optional<uint64_t> Number(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Adding half of full before the division rounds to the nearest percent: 0x7FFF of 0xFFFF is
// (3276700 + 32767) / 65535, so 50%. The caller masks the value to 16 bits, which keeps the
// product far from overflow.
std::string Percent(uint64_t value, uint64_t full) {
  return std::to_string((value * 100 + full / 2) / full) + "%";
}

std::string Joined(const std::vector<std::string>& parts, std::string_view none) {
  if (parts.empty()) {
    return std::string(none);
  }
  std::string text;
  for (const std::string& part : parts) {
    text += (text.empty() ? "" : ", ") + part;
  }
  return text;
}

// Names the set bits in the order of the list, not of their values; a bit without a name adds
// nothing. With the sound names, 5 is 4 + 1 and reads "events, notifications".
std::string Bits(uint64_t value, std::initializer_list<std::pair<uint64_t, const char*>> names,
                 std::string_view none) {
  std::vector<std::string> on;
  for (const auto& [bit, name] : names) {
    if ((value & bit) != 0) {
      on.emplace_back(name);
    }
  }
  return Joined(on, none);
}

// The value is the position in the list, so a list must keep an entry for each number from 0 up,
// even one without a word of its own. A value past the end is shown as its number.
std::string OfList(uint64_t value, std::initializer_list<const char*> names) {
  if (value < names.size()) {
    return *(names.begin() + value);
  }
  return std::to_string(value);
}

constexpr uint64_t kNotificationBase = 0x40000000;

// Expects a value that Number has already parsed. Codes without a word come back as decimal
// digits.
std::string NumberWords(Words words, uint64_t value) {
  switch (words) {
    case Words::Volume:
      // The mask drops the upper half, so 0x7FFF7FFF is measured as 0x7FFF and reads 50%.
      return Percent(value & 0xFFFF, 0xFFFF);
    case Words::RingLevel:
      return std::to_string(value) + " of 5";
    case Words::Seconds:
      return value == 0 ? "never" : std::to_string(value) + " s";
    case Words::Minutes:
      return std::to_string(value) + " min";
    case Words::FlashMinutes:
      return value == 0 ? "no limit" : std::to_string(value) + " minutes";
    case Words::OnOff:
      return value == 0 ? "off" : "on";
    case Words::CheckedWhenZero:
      return value == 0 ? "on" : "off";
    case Words::SoundBits:
      return Bits(value, {{4, "events"}, {2, "programs"}, {1, "notifications"}}, "none");
    case Words::NotificationBits:
      // The base is taken off before the bits are tested: 0x40000011 leaves 0x11 and reads "play
      // sound, repeat". A value below the base counts as 0 and reads "nothing", which also keeps
      // the unsigned subtraction from wrapping.
      return Bits(value >= kNotificationBase ? value - kNotificationBase : 0,
                  {{0x01, "play sound"},
                   {0x10, "repeat"},
                   {0x08, "display"},
                   {0x02, "vibrate"},
                   {0x04, "flash"}},
                  "nothing");
    case Words::Rings:
      return std::to_string(value) + (value == 1 ? " ring" : " rings");
    case Words::Bluetooth:
      return OfList(value, {"off", "connectable", "discoverable"});
    case Words::RadioEquipment:
      return OfList(value, {"0", "off (minimum)", "on (full)", "transmitter off", "receiver off",
                            "transmitter and receiver off"});
    case Words::DisplayPower:
      return OfList(value, {"0", "on", "standby", "suspended", "off"});
    case Words::Orientation:  // the editor's names of the turns it offers
      // Not a list, because the named values skip 3; that one and others without a name are
      // printed as numbers.
      return value == 0   ? "Portrait"
             : value == 1 ? "Landscape Right"
             : value == 2 ? "upside down"
             : value == 4 ? "Landscape Left"
                          : std::to_string(value);
    // Decimal needs no more than the conversion below, which also turns a hex text into decimal.
    // The other two are settled in SettingWords and stand here to complete the switch.
    case Words::Decimal:
    case Words::AsWritten:
    case Words::RingType:
      break;
  }
  return std::to_string(value);
}

// Notification events are a key each: their values read alike.
std::optional<Setting> NotificationSetting(const ValuePlace& place) {
  constexpr std::string_view kPrefix = "\\ControlPanel\\Notifications\\";
  // The key must be longer than the prefix, so that an event name follows it; the prefix key
  // itself is no event.
  if (place.hive != "HKCU" || place.key.size() <= kPrefix.size() ||
      !SameWord(place.key.substr(0, kPrefix.size()), kPrefix)) {
    return std::nullopt;
  }
  if (SameWord(place.name, "Options")) {
    // Only the kind of words matters here. The label stays empty because SettingName builds one
    // from the event's name.
    return Setting{"", "", "", "", Words::NotificationBits};
  }
  if (SameWord(place.name, "Duration")) {
    return Setting{"", "", "", "", Words::FlashMinutes};
  }
  return Setting{"", "", "", "", Words::AsWritten};
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

}  // namespace

// Falls from the table's label to a label built for a notification event, and then to the bare
// place, so a place without a row still gets a name.
std::string SettingName(const ValuePlace& place) {
  if (const Setting* setting = Find(place)) {
    return std::string(setting->label);
  }
  if (NotificationSetting(place)) {
    // The event is the last part of the key: for a key ending in "\Reminder" and the name
    // "Duration" the result is "Notifications: Reminder (Flash for)".
    const std::string event = place.key.substr(place.key.rfind('\\') + 1);
    const std::string part = SameWord(place.name, "Options")    ? "Play Sound, Repeat, Display"
                             : SameWord(place.name, "Duration") ? "Flash for"
                             : SameWord(place.name, "Wave")     ? "Sound"
                                                                : place.name;
    return "Notifications: " + event + " (" + part + ")";
  }
  // A device state has no hive, so its call stands alone, followed by the name if there is one.
  if (place.hive.empty()) {
    return place.key + (place.name.empty() ? "" : " " + place.name);
  }
  return place.hive + " " + place.key + " " + place.name;
}

// Gives back the text itself wherever no better words are found: for an unknown place, a ring
// script without a name, or a text that is not a number where one is expected.
std::string SettingWords(const ValuePlace& place, std::string_view text) {
  if (text == "***") {
    return "***";  // a secret stays one
  }
  std::optional<Setting> setting = NotificationSetting(place);
  // Overrides the notification reading, in step with SettingName, so that label and words come
  // from the same row.
  if (const Setting* found = Find(place)) {
    setting = *found;
  }
  if (!setting) {
    return std::string(text);
  }
  if (setting->words == Words::RingType) {
    const std::u16string_view name = kiv::RingTypeName(platform::MultiByteToWide(text));
    return name.empty() ? std::string(text) : platform::WideToMultiByte(name);
  }
  // Must come before the parsing: a code such as "0012" would otherwise lose its zeros.
  if (setting->words == Words::AsWritten) {
    return text.empty() ? "(empty)" : std::string(text);
  }
  std::optional<uint64_t> number = Number(text);
  return number ? NumberWords(setting->words, *number) : std::string(text);
}

// Picks out the calls that set a device state; other lines give nothing. The line is split at
// white space, and the word count is checked before an argument is read, so a call with another
// number of words is passed over instead of misread.
std::optional<StateWrite> StateWriteOf(std::string_view line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.empty()) {
    return std::nullopt;
  }
  const std::string& call = words[0];
  const size_t count = words.size();
  if ((call == "waveOutSetVolume" || call == "phoneSetVolume") && count == 3) {
    // The first argument becomes the place's name, which keeps writes with different first
    // arguments apart. The table rows for these calls have no name and so match each of them.
    // "waveOutSetVolume 0 0x7FFF7FFF" becomes the name "0" and a value that reads 50%.
    return StateWrite{{"", call, words[1]}, words[2]};
  }
  if ((call == "BthSetMode" || call == "RIL_SetEquipmentState") && count == 2) {
    return StateWrite{{"", call, ""}, words[1]};
  }
  if (call == "ChangeRadioState" && count == 4) {
    return StateWrite{{"", call, words[1]}, words[2]};
  }
  if (call == "ExtEscape" && count == 5 && words[1] == "SETPOWERMANAGEMENT") {
    // ExtEscape is a general call, so the place takes the name of the request instead; it must
    // match the table's key for the "Screen" row to be found.
    return StateWrite{{"", "SetPowerManagement", ""}, words[4]};
  }
  // Only a change that names the orientation sets it.
  if (call == "ChangeDisplaySettingsEx" && count == 5) {
    std::optional<uint64_t> fields = Number(words[2]);
    // The third word holds the flags of the fields being changed. If it is not a number, or this
    // bit is clear, the fourth word is not taken as an orientation. With the bit set, a fourth
    // word of 1 reads "Landscape Right".
    if (fields && (*fields & 0x00800000) != 0) {
      return StateWrite{{"", call, ""}, words[3]};
    }
    return std::nullopt;
  }
  // Further words are allowed here, unlike in the other calls; only the first argument is the
  // state.
  if (call == "SetPasswordActive" && count >= 2) {
    return StateWrite{{"", call, ""}, words[1]};
  }
  if (call == "SetPassword" && count == 3) {
    // The value is the second argument; SettingWords shows it as written, and one already masked
    // as "***" stays so.
    return StateWrite{{"", call, ""}, words[2]};
  }
  return std::nullopt;
}

}  // namespace emulator
