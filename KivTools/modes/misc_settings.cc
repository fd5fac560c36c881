#include "KivTools/modes/misc_settings.h"

#include <cstdint>
#include <optional>

#include "common/code_mask.h"
#include "common/text.h"
#include "platform/create_process.h"
#include "platform/display.h"
#include "platform/password.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sound.h"

namespace kiv {

namespace {

using platform::Hive;
using platform::RegKey;

constexpr std::u16string_view kOwnerKey = u"ControlPanel\\Owner";
constexpr std::u16string_view kLapKey = u"\\Comm\\Security\\LASSD\\LAP\\lap_pw";
constexpr std::u16string_view kPromptKey =
    u"\\Comm\\Security\\LASSD\\AE\\{50C13377-C66D-400C-889E-C316FC4AB374}";

// An active password is compared, not replaced: a mismatch returns false and leaves it as it was.
// With none active, the given password is stored first and then activated, since activation needs
// a password to check against.
bool SetPasswordOn(std::u16string_view password) {
  if (platform::GetPasswordActive()) {
    if (!platform::CheckPassword(password)) {
      return false;
    }
  } else if (!platform::SetPassword(u"", password)) {
    return false;
  }
  return platform::SetPasswordActive(true, password);
}

// An active password is switched off before it is cleared, and if that is refused it stays stored.
// An inactive one skips straight to clearing.
bool RemovePassword(std::u16string_view password) {
  if (platform::GetPasswordActive() && !platform::SetPasswordActive(false, password)) {
    return false;
  }
  return platform::SetPassword(password, u"");
}

void WritePowrPass(uint8_t value) {
  if (std::optional<RegKey> owner = RegKey::Create(Hive::CurrentUser, kOwnerKey)) {
    const uint8_t bytes[1] = {value};
    owner->SetBinary(u"PowrPass", bytes);
  }
}

void WritePasswordPolicy(std::u16string_view password, int kind) {
  // Open rather than Create: on a device without this key the policy is skipped silently.
  if (std::optional<RegKey> lap = RegKey::Open(Hive::LocalMachine, kLapKey)) {
    lap->SetDword(u"PasswordComplexity", static_cast<uint32_t>(kind));
    // Pin needs kind 1 and exactly four characters: "1234" gives 1 and "123456" gives 0.
    // Characters are counted, not digits, so "ab>:" gives 1 too.
    lap->SetDword(u"Pin", kind == 1 && password.size() == 4 ? 1 : 0);
  }
}

// One read cannot tell a missing entry from a stored value that happens to equal its key's name.
// The second read, with the other fallback, settles that case.
bool HasEntry(const ConfigFile& mode, std::u16string_view key) {
  return mode.GetValue(key, ConfigFile::Fallback::Key) != key ||
         !mode.GetValue(key, ConfigFile::Fallback::Empty).empty();
}

void ApplyScreenState(std::u16string_view text) {
  // Text without a number reads as 0, so "x" turns the display off, while "5" and "-1" match no
  // range and do nothing.
  const int state = ReadsAs(text);
  if (state == 0 || state == 1) {
    SetDisplayPower(state);
  } else if (state >= 2 && state <= 4) {
    SetDisplayOrientation(state);
  }
}

void ApplyPassword(const ConfigFile& mode) {
  const std::u16string stateText = mode.GetValue(u"PasswordState");
  // Compared as text, not as a number: "01" or " 1" leaves both the password and the prompt time
  // alone.
  if (stateText != u"1" && stateText != u"0") {
    return;
  }
  const PasswordChange change = stateText == u"1" ? PasswordChange::Set : PasswordChange::Remove;
  // Without a stored password there is nothing the owner could type.
  if (HasEntry(mode, kPasswordValueKey)) {
    std::u16string password =
        ReadMaskedCode(mode, u"PasswordLen", kPasswordValueKey, ConfigFile::Fallback::Key);
    // Removal forces kind 0 whatever PasswordType says, which resets the policy along with the
    // password.
    const int kind = change == PasswordChange::Set ? ReadsAs(mode.GetValue(u"PasswordType")) : 0;
    SetDevicePassword(change, password, kind);
  }
  SetPasswordPrompt(change, mode.GetValue(u"PasswordTimeout"));
}

}  // namespace

void PlayModeSound(std::u16string_view path) {
  platform::PlaySound(path, platform::SND_ASYNC);
}

int SetDisplayPower(int state) {
  if (state != 0 && state != 1) {
    return 0;
  }
  platform::ScreenDc screen;
  if (screen.QueryEscapeSupport(platform::SETPOWERMANAGEMENT)) {
    screen.SetPowerManagement(state == 0 ? platform::VideoPowerState::Off
                                         : platform::VideoPowerState::On);
  }
  return 0;
}

int SetDisplayOrientation(int state) {
  using platform::DisplayOrientation;
  platform::DevMode mode;
  mode.size = 192;
  // Marks the orientation as the one member to apply, so the rest of the structure cannot alter
  // the display mode.
  mode.fields = platform::DM_DISPLAYORIENTATION;
  switch (state) {
    case 2:
      mode.orientation = DisplayOrientation::Deg0;
      break;
    case 3:
      mode.orientation = DisplayOrientation::Deg270;
      break;
    case 4:
      mode.orientation = DisplayOrientation::Deg90;
      break;
    default:
      // Leaves before the display call, so an unknown state causes no mode change.
      return 0;
  }
  platform::ChangeDisplaySettingsEx(mode, 0);
  return 0;
}

void StartModeProgram(std::u16string_view path) {
  const std::u16string lower = ToLower(path);
  // The extension is looked for anywhere in the path and the two tests are independent, so a name
  // such as "a.exe.lnk" takes both branches.
  if (lower.find(u".exe") != std::u16string::npos) {
    platform::CreateProcess(lower, u"", platform::CREATE_NEW_CONSOLE);
  }
  if (lower.find(u".lnk") != std::u16string::npos) {
    platform::ShellExecuteInfo info;
    info.file = lower;
    info.show = platform::SW_SHOWNORMAL;
    platform::ShellExecuteEx(info);
  }
}

int DialNumber(std::u16string_view number) {
  if (number.empty()) {
    return 0;
  }
  platform::PhoneMakeCallInfo request;
  request.flags = platform::PMCF_PROMPTBEFORECALLING;
  request.destAddress = number;
  // PhoneMakeCall reports success as 0, hence the inversion.
  return platform::PhoneMakeCall(request) == 0 ? 1 : 0;
}

int SetDevicePassword(PasswordChange change, std::u16string_view password, int kind) {
  if (change == PasswordChange::Set) {
    if (!SetPasswordOn(password)) {
      return 0;
    }
    WritePowrPass(0x01);
  } else {
    if (!RemovePassword(password)) {
      return 0;
    }
    WritePowrPass(0x00);
  }
  WritePasswordPolicy(password, kind);
  return 0;
}

int SetPasswordPrompt(PasswordChange change, std::u16string_view timeout) {
  const bool set = change == PasswordChange::Set;
  // A negative time would read as "almost never ask": ask at once instead.
  const uint32_t minutes = set ? static_cast<uint32_t>(std::max(0, ReadsAs(timeout))) : 0;
  std::optional<RegKey> key = RegKey::Open(Hive::LocalMachine, kPromptKey);
  if (!key) {
    // Unlike the policy key, this one is created when absent, so the prompt time is still
    // recorded.
    key = RegKey::Create(Hive::LocalMachine, kPromptKey);
  }
  if (key) {
    key->SetDword(u"AEFrequencyValue", minutes);
    // The type follows the change, not the minutes: setting with "-15" stores 0 minutes and type
    // 1, while removing stores 0 for both.
    key->SetDword(u"AEFrequencyType", set ? 1 : 0);
  }
  return 1;
}

void ApplyMiscSettings(const ConfigFile& mode) {
  if (std::u16string sound = mode.GetValue(u"ModeSound"); !sound.empty()) {
    PlayModeSound(sound);
  }
  if (std::u16string screen = mode.GetValue(u"ScreenState"); !screen.empty()) {
    ApplyScreenState(screen);
  }
  if (std::u16string program = mode.GetValue(u"ProgramToRun"); !program.empty()) {
    StartModeProgram(program);
  }
  // No emptiness test is needed here, because DialNumber returns at once for an empty number.
  DialNumber(mode.GetValue(u"PhoneNumber"));
  ApplyPassword(mode);
}

}  // namespace kiv
