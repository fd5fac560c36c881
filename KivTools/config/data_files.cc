#include "KivTools/config/data_files.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "KivTools/config/mode_backup.h"
#include "KivTools/config/notification_blocks.h"
#include "common/data_paths.h"
#include "common/install_folder.h"
#include "common/text.h"
#include "platform/file.h"
#include "platform/report.h"

namespace kiv {

namespace {

// Also the number of columns in kModeKeys. Raising it compiles without new columns, and the values
// left out become empty text.
constexpr int kDefaultModes = 5;

// One entry of a mode file with its value for each default mode. Mode n uses values[n - 1]:
// "Brightness" for mode 3 is values[2], "7".
struct ModeKey {
  std::u16string_view key;
  std::array<std::u16string_view, kDefaultModes> values;
};

// In the order of the default files; mode 2 moves kLateKeys (see below).
constexpr ModeKey kModeKeys[] = {
    {u"System Volume", {u"1", u"2", u"4", u"5", u"2"}},
    {u"Phone Volume", {u"1", u"2", u"4", u"5", u"2"}},
    {u"Speaker Volume", {u"1", u"2", u"4", u"5", u"3"}},
    {u"All Volume", {u"1", u"1", u"1", u"1", u"1"}},
    {u"Ring Mode", {u"av3w3r", u"v3w3apw3r", u"av0pw3r", u"av0pw3r", u"c50apv3w3c150r"}},
    {u"Ring Tone", {u"mystic ", u"mystic ", u"mystic ", u"mystic ", u"mystic "}},
    {u"Radio State", {u"0", u"1", u"1", u"1", u"1"}},
    {u"BT State", {u"0", u"0", u"0", u"0", u"0"}},
    {u"Headset State", {u"0", u"0", u"0", u"0", u"0"}},
    {u"GPRS State", {u"2", u"2", u"2", u"2", u"2"}},
    {u"Wifi State", {u"2", u"2", u"2", u"2", u"2"}},
    {u"AutoPickUp", {u"0", u"0", u"0", u"0", u"0"}},
    {u"NbRingPickUp", {u"3", u"3", u"3", u"3", u"3"}},
    {u"Sim Code", {u"", u"", u"", u"", u""}},
    {u"Mode Name", {u"Mute", u"Quiet", u"Normal", u"Loud", u"Soft"}},
    {u"Sound", {u"0", u"7", u"7", u"7", u"7"}},
    {u"ProgramToRun", {u"", u"", u"", u"", u""}},
    {u"Brightness", {u"5", u"6", u"7", u"8", u"8"}},
    {u"BatteryTimeout", {u"240", u"240", u"240", u"240", u"240"}},
    {u"BacklightOnTap", {u"1", u"1", u"1", u"1", u"1"}},
    {u"PowerBatt", {u"120", u"120", u"120", u"120", u"120"}},
    {u"PowerAC", {u"300", u"300", u"300", u"300", u"300"}},
    {u"BacklightOnTapAC", {u"1", u"1", u"1", u"1", u"1"}},
    {u"BatteryTimeoutAC", {u"240", u"240", u"240", u"240", u"240"}},
    {u"BatteryTimeoutUncheckedAC", {u"0", u"0", u"0", u"0", u"0"}},
    {u"ACBrightness", {u"5", u"6", u"7", u"8", u"8"}},
    {u"ModeSound", {u"", u"", u"", u"", u""}},
    {u"ScreenState", {u"5", u"5", u"5", u"5", u"5"}},
    {u"PhoneNumber", {u"", u"", u"", u"", u""}},
    {u"BatteryTimeoutUncheckedBatt", {u"0", u"0", u"0", u"0", u"0"}},
    {u"Switch Time", {u"", u"", u"", u"", u""}},
    {u"Calendar Rule", {u"", u"", u"", u"", u""}},
    {u"AcceptUnknownCall", {u"0", u"0", u"0", u"0", u"0"}},
    {u"MuteCall", {u"0", u"0", u"0", u"0", u"0"}},
    {u"BlockAcceptCall", {u"1", u"1", u"1", u"1", u"1"}},
    {u"SpeakerPhone", {u"0", u"0", u"0", u"0", u"0"}},
    {u"PasswordState", {u"2", u"2", u"2", u"2", u"2"}},
    // Unused while PasswordState is "2".
    {u"PasswordValue", {u"0", u"0", u"0", u"0", u"0"}},
    {u"PasswordTimeout", {u"0", u"0", u"0", u"0", u"0"}},
    {u"SwitchTime", {u"1", u"1", u"1", u"1", u"1"}},
    {u"SwitchCalendar", {u"1", u"1", u"1", u"1", u"1"}},
    {u"SwitchCellID", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableVolume", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableRing", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableNotifs", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableRadioBT", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableProgrammedSwitches", {u"1", u"1", u"1", u"1", u"1"}},
    {u"Enablesound", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableOutlook", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableProgramRun", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableBckLightBatt", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableBckLightAC", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnablePower", {u"1", u"1", u"1", u"1", u"1"}},
    {u"EnableTransfer", {u"0", u"0", u"0", u"0", u"0"}},
};

// Mode 2's default file lists these three right after "ACBrightness",
// ahead of "ModeSound", "ScreenState" and "PhoneNumber".
constexpr std::u16string_view kLateKeys[] = {u"BatteryTimeoutUncheckedBatt", u"Switch Time",
                                             u"Calendar Rule"};

// A new installation starts in mode 3, with switching free ("1") and no recorded target ("-1").
constexpr std::u16string_view kGlobalDefault =
    u"<Kivanta>\n\t<DefaultMode : 3>\n\t<WatchCalendar : 1>\n\t<WatchPhone : 1>\n"
    u"\t<WatchCellID : 0>\n\t<SwitchCalendar : 1>\n\t<SwitchCellID : 0>\n\t<SwitchTime : 1>\n"
    u"\t<SwitchOption : 1>\n\t<SwitchMode : -1>\n\t<VarIrezaDPad : 1>\n<\\Kivanta>";
constexpr std::u16string_view kLogDefault = u"Log File\n\n";
constexpr std::u16string_view kListDefault =
    u"Call Numbers List\n\n\t<ContactsList : >\n\t<NumbersList : >\n"
    u"\t<ConvertedNumbersList : >\n";

bool IsLateKey(std::u16string_view key) {
  for (std::u16string_view late : kLateKeys) {
    if (key == late) {
      return true;
    }
  }
  return false;
}

// The mode must be from 1 to kDefaultModes, as the index is not checked here; DefaultModeText
// refuses other numbers first. Mode 3 and "Brightness" give the line "<Brightness : 7>" after a
// tab.
void AppendEntry(std::u16string& text, const ModeKey& entry, int mode) {
  text += Format(u"\t<%s : %s>\n", {entry.key, entry.values[mode - 1]});
}

// The file name decides, so that folder names cannot change a file's default.
std::u16string_view FileName(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Returns 0 when the name holds none of KivMode1 to KivMode5, which FillDefaultContent takes as
// "not a default mode".
int DefaultModeNumber(std::u16string_view name) {
  for (int mode = 1; mode <= kDefaultModes; ++mode) {
    if (name.find(Format(u"KivMode%d", {mode})) != std::u16string_view::npos) {
      return mode;
    }
  }
  return 0;
}

// Replaces the whole text, so nothing of the earlier content remains; on an empty file it simply
// inserts.
void ReplaceText(ConfigFile& file, std::u16string_view text) {
  file.Replace(0, file.Text().size(), text);
}

}  // namespace

// A number outside the default modes gives empty text, without even the enclosing tags.
std::u16string DefaultModeText(int mode) {
  if (mode < 1 || mode > kDefaultModes) {
    return {};
  }
  std::u16string text = u"<Mode>\n";
  for (const ModeKey& entry : kModeKeys) {
    // For mode 2 the late keys are written on reaching "ModeSound", and the check below skips them
    // at their own rows, so each key still appears once. The order becomes "ACBrightness", the
    // three late keys, "ModeSound", "ScreenState", "PhoneNumber", "AcceptUnknownCall".
    if (mode == 2 && entry.key == u"ModeSound") {
      // Scanning the table keeps the late keys in table order, whatever their order in kLateKeys.
      for (const ModeKey& late : kModeKeys) {
        if (IsLateKey(late.key)) {
          AppendEntry(text, late, mode);
        }
      }
    }
    if (mode != 2 || !IsLateKey(entry.key)) {
      AppendEntry(text, entry, mode);
    }
  }
  return text + u"<\\Mode>";
}

// A name that matches no pattern leaves the text as it was. The log and list checks stand apart
// from the first two, so on a name matching several patterns the last match wins.
void FillDefaultContent(ConfigFile& file) {
  std::u16string_view name = FileName(file.path());
  if (name.find(u"KivPhone") != std::u16string_view::npos) {
    ReplaceText(file, kGlobalDefault);
  } else if (int mode = DefaultModeNumber(name); mode != 0) {
    ReplaceText(file, DefaultModeText(mode));
    // Must follow ReplaceText, which would wipe out anything added before it.
    AddDeviceNotifications(file);
  }
  if (name.find(u"KivLog") != std::u16string_view::npos) {
    ReplaceText(file, kLogDefault);
  }
  if (name.find(u"KivList") != std::u16string_view::npos) {
    ReplaceText(file, kListDefault);
  }
}

namespace {

// A file that cannot be read or written is not a missing one: it is left as
// it is, and said so.
bool IsThere(const std::u16string& path) {
  std::optional<uint32_t> attributes = platform::GetFileAttributes(path);
  // A folder under this name counts as a missing file.
  if (!attributes || (*attributes & platform::kFileAttributeDirectory) != 0) {
    return false;
  }
  ConfigFile file;
  if (!file.Open(path)) {
    // The raw read tells an empty file, which may be given its default, from one whose content
    // could not be understood or read.
    std::optional<std::vector<uint8_t>> bytes = platform::ReadFileBytes(path);
    if (bytes && bytes->empty()) {
      return false;  // an empty file holds nothing to keep
    }
    platform::ReportProblem(path + u": cannot be read; left as it is");
    // Answering true keeps RestoreFile from overwriting the file, and lets the set count as
    // complete despite it.
    return true;
  }
  // The file can still be read, so this is a warning and not a reason to replace it.
  if ((*attributes & platform::kFileAttributeReadOnly) != 0) {
    platform::ReportProblem(path + u": read-only; changes to it cannot be saved");
  }
  return true;
}

// Writes the default of path when the file is missing; a file that cannot
// be written is tried again by the next start only while the global file is
// missing.
void RestoreFile(const std::u16string& path) {
  if (IsThere(path)) {
    return;
  }
  ConfigFile file;
  file.Open(path);  // fails, and names the file for its default
  FillDefaultContent(file);
  file.Save();
}

}  // namespace

void CreateDataFiles() {
  const std::u16string folder = GetInstallFolder();
  for (std::u16string_view name : kDataFolders) {
    platform::CreateDirectory(folder + u"\\" + std::u16string(name));
  }
  // Before any default is made: a restore cut short holds the set to keep.
  FinishInterruptedRestore();
  RestoreFile(EventLogPath());
  const std::u16string global = GlobalConfigPath();
  if (IsThere(global)) {
    return;
  }
  // The global file comes last, so a start cut short is finished by the
  // next one; a mode file that cannot be written does not hold it back, as
  // every later save of a global setting would start a file of its own.
  for (int mode = 1; mode <= kDefaultModes; ++mode) {
    RestoreFile(ModeFilePath(mode));
  }
  RestoreFile(global);
}

}  // namespace kiv
