/*
 * Gathers what is known about the device's mode into one Explanation and turns it into JSON or
 * plain lines. ExplainDevice fills the struct: first from the device as it stands, then, if days
 * are asked for, from a preview of the switches to come. ExplanationJson and FormatExplanation
 * only read that struct, so both show the same hold text and take the first change as the next
 * switch. The current mode and ring readers need no Explanation and ask the device directly.
 */
#include "emulator/explain/why.h"

#include "KivTools/rules/ring_types.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "emulator/setup/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/gdi.h"
#include "platform/registry.h"

namespace emulator {

namespace {

namespace em = platform::emulated;
using platform::WideToMultiByte;

// Judges by the screen's horizontal dots per inch: 192 and up is High, 191 is still Normal.
kiv::ScreenDensity Density() {
  platform::Hdc screen = platform::GetDC(platform::Hwnd::None);
  const int dpi = platform::GetDeviceCaps(screen, platform::LOGPIXELSX);
  platform::ReleaseDC(platform::Hwnd::None, screen);
  return dpi >= 192 ? kiv::ScreenDensity::High : kiv::ScreenDensity::Normal;
}

// The first start in the copy that left the hold the device is in now.
std::optional<platform::FileTime> HoldEnd(const std::vector<SwitchEvent>& events, kiv::Hold hold) {
  // Without this return, the first switch from no hold into a hold would pass the test below and
  // be reported as an end.
  if (hold == kiv::Hold::Free) {
    return std::nullopt;
  }
  for (const SwitchEvent& event : events) {
    // Both sides are compared, so a switch that stays within the same kind of hold does not count
    // as its end.
    if (event.before.holdKind() == hold && event.after.holdKind() != hold) {
      return event.at;
    }
  }
  return std::nullopt;
}

// One day in FileTime's units of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr platform::FileTime kDay = 864'000'000'000;
// Indexed by SystemTime's dayOfWeek, where Sunday is 0, so the order must stay.
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

std::string Time(platform::FileTime at) {
  return em::FormatDeviceTime(at);
}

// The days from the device's today on, each with its weekday and switches.
Json TimelineJson(const Explanation& e) {
  Json days = Json::array();
  // The division drops the time of day, so 07:00 on the 16th becomes 00:00 on the 16th. It has to
  // come before the multiplication.
  const platform::FileTime today = e.now / kDay * kDay;
  // A day is listed once the look ahead has reached its midnight, even if it stopped later that
  // day. With 0 days the array stays empty.
  for (int d = 0; d < e.days && today + d * kDay <= e.reached; ++d) {
    const platform::FileTime start = today + d * kDay;
    std::vector<ModeChange> ofDay;
    for (const ModeChange& change : e.changes) {
      // The end is exclusive, so a switch at exactly midnight belongs to the new day alone.
      if (change.at >= start && change.at < start + kDay) {
        ofDay.push_back(change);
      }
    }
    days.push_back({{"date", Time(start).substr(0, 10)},
                    {"weekday", kWeekdays[platform::FileTimeToSystemTime(start).dayOfWeek]},
                    {"changes", ModeChangesJson(ofDay)}});
  }
  return days;
}

// Builds texts such as "calendar appointment until 2026-12-16 11:00:05, then Normal". The parts
// about the end and the next mode appear only when they are known.
std::string HoldText(const Explanation& e) {
  const kiv::Hold hold = e.state.holdKind();
  std::string text(kiv::HoldName(hold));
  if (hold == kiv::Hold::Free) {
    return text;
  }
  // With 0 days no end was looked for, so the text leaves the matter out instead of saying that
  // there is none.
  if (e.holdEnds) {
    text += " until " + Time(*e.holdEnds);
  } else if (e.days > 0) {
    text += " (no end within the days looked at)";
  }
  if (!e.thenName.empty()) {
    text += ", then " + WideToMultiByte(e.thenName);
  }
  return text;
}

}  // namespace

Explanation ExplainDevice(const std::filesystem::path& root, int days,
                          std::chrono::milliseconds idleTimeout, PreviewExtent extent) {
  Explanation e;
  // Taken once and kept, because today's midnight, the span asked for and the test for a complete
  // look ahead are all reckoned from this moment.
  e.now = em::DeviceNow();
  e.days = days;
  e.state = kiv::ReadSwitchState(kProgramFolder);
  e.modeName = kiv::ModeName(kProgramFolder, e.state.mode);
  e.picture = kiv::ModePictureSource(kProgramFolder, kiv::ReadsAs(e.state.mode), Density());
  // A recorded mode matters only while a hold is on. Without one, thenName stays empty even if a
  // mode is recorded.
  if (std::optional<int> then = e.state.recordedMode();
      then && e.state.holdKind() != kiv::Hold::Free) {
    e.thenName = kiv::ModeName(kProgramFolder, kiv::ToText(*then));
  }
  e.last = FindLastSwitch();
  e.warnings = kiv::CheckSwitchRules(kProgramFolder);
  // With reached equal to now, the JSON calls the look ahead complete and the text has no "looked
  // ahead until" line. The hold's end and the changes stay empty.
  if (days == 0) {
    e.reached = e.now;  // no look ahead: what the device is and did
    return e;
  }
  const SwitchEvents seen = PreviewSwitchEvents(root, days, idleTimeout, extent);
  e.reached = seen.reached;
  // Needs the events themselves, as HoldEnd compares the state before and after each one.
  e.holdEnds = HoldEnd(seen.events, e.state.holdKind());
  e.changes = ModeChangesOf(seen.events);
  return e;
}

// Each key is present whatever was found: "last", "next" and the hold's "until" are null when
// there is nothing to tell. "complete" is false when the preview stopped before the full number of
// days.
Json ExplanationJson(const Explanation& e) {
  Json json{{"now", Time(e.now)},
            {"days", e.days},
            {"lookedUntil", Time(e.reached)},
            {"complete", e.reached >= e.now + e.days * kDay},
            {"mode",
             {{"number", WideToMultiByte(e.state.mode)},
              {"name", WideToMultiByte(e.modeName)},
              {"picture", WideToMultiByte(e.picture)}}},
            {"hold",
             {{"kind", std::string(kiv::HoldName(e.state.holdKind()))},
              {"then", WideToMultiByte(e.thenName)},
              {"until", e.holdEnds ? Json(Time(*e.holdEnds)) : Json()},
              {"text", HoldText(e)}}},
            {"last", Json()},
            {"next", Json()},
            {"changes", ModeChangesJson(e.changes)},
            {"timeline", TimelineJson(e)},
            {"warnings", Json::array()}};
  if (e.last) {
    json["last"] = {{"time", Time(e.last->at)},
                    {"cause", std::string(kiv::CauseName(e.last->cause))},
                    {"program", WideToMultiByte(e.last->program)},
                    {"commandLine", WideToMultiByte(e.last->commandLine)}};
  }
  if (!e.changes.empty()) {
    // Passed as a list of one and taken out again, so "next" has the same shape as an entry of
    // "changes".
    json["next"] = ModeChangesJson({e.changes.front()}).front();
  }
  for (const kiv::RuleWarning& warning : e.warnings) {
    json["warnings"].push_back(WideToMultiByte(warning.text));
  }
  return json;
}

Json CurrentModeJson() {
  const kiv::SwitchState state = kiv::ReadSwitchState(kProgramFolder);
  Json names = Json::object();
  for (int mode = kiv::kFirstMode; mode <= kiv::kLastMode; ++mode) {
    // Numbers without a mode are left out, so readers must look names up by key and not count on a
    // full range.
    if (kiv::ModeExists(kProgramFolder, mode)) {
      names[std::to_string(mode)] =
          WideToMultiByte(kiv::ModeName(kProgramFolder, kiv::ToText(mode)));
    }
  }
  return {{"number", WideToMultiByte(state.mode)},
          {"name", WideToMultiByte(kiv::ModeName(kProgramFolder, state.mode))},
          {"picture", WideToMultiByte(kiv::ModePictureSource(kProgramFolder,
                                                             kiv::ReadsAs(state.mode), Density()))},
          {"hold", std::string(kiv::HoldName(state.holdKind()))},
          {"names", names}};
}

Json RingJson() {
  std::optional<platform::RegKey> key =
      platform::RegKey::Open(platform::Hive::CurrentUser, u"\\ControlPanel\\Sounds\\RingTone0");
  // A missing key or value reads as empty text, so a device without these settings still gets an
  // answer.
  const std::u16string script = key ? key->QueryString(u"Script").value_or(u"") : u"";
  const std::u16string tone = key ? key->QueryString(u"Sound").value_or(u"") : u"";
  const std::u16string_view name = kiv::RingTypeName(script);
  std::string type = WideToMultiByte(name);
  // A script without a known name is shown in brackets after "unknown ring type", and an empty one
  // gives plain "unknown".
  if (name.empty()) {
    type = script.empty() ? "unknown" : "unknown ring type (" + WideToMultiByte(script) + ")";
  }
  return {{"ringType", type}, {"ringTone", WideToMultiByte(tone)}};
}

std::string FormatExplanation(const Explanation& e) {
  std::string out = "mode  " + WideToMultiByte(e.state.mode) + " " + WideToMultiByte(e.modeName) +
                    "\nhold  " + HoldText(e) + "\nlast  ";
  out += e.last ? Time(e.last->at) + "  " + std::string(kiv::CauseName(e.last->cause))
                : "no switch in the journal";
  out += "\nnext  ";
  // Without a change the span is named, as in "none within 1 day" or "none within 2 days".
  out += e.changes.empty()
             ? "none within " + std::to_string(e.days) + (e.days == 1 ? " day" : " days")
             : FormatModeChange(e.changes.front());
  // True only when the preview ended early, so the reader knows that later switches were not
  // looked for.
  if (e.reached < e.now + e.days * kDay) {
    out += "\nlooked ahead until " + Time(e.reached) + " (the next switch and the hold's end)";
  }
  out += "\n";
  for (const kiv::RuleWarning& warning : e.warnings) {
    out += "warning  " + WideToMultiByte(warning.text) + "\n";
  }
  return out;
}

}  // namespace emulator
