#include "common/data_paths.h"

#include "common/install_folder.h"
#include "common/text.h"

namespace kiv {

namespace {

std::u16string InFolder(std::u16string_view pattern, FormatArg number) {
  std::u16string folder = GetInstallFolder();
  return Format(pattern, {folder, number});
}

std::u16string InFolder(std::u16string_view relative) {
  // += yields a reference to the temporary string, but the return type is a value, so the caller
  // gets its own string.
  return GetInstallFolder() += relative;
}

}  // namespace

std::u16string GlobalConfigPath() {
  return GlobalConfigPathIn(GetInstallFolder());
}

std::u16string GlobalConfigPathIn(std::u16string_view installFolder) {
  return std::u16string(installFolder) + u"\\KivModes\\KivPhone.txt";
}

std::u16string ModeFilePathIn(std::u16string_view installFolder, std::u16string_view mode) {
  return Format(u"%s\\KivModes\\KivMode%s.txt", {installFolder, mode});
}

std::u16string ModeFilePath(int mode) {
  return InFolder(u"%s\\KivModes\\KivMode%d.txt", mode);
}

// The text goes into the name unchanged: "07" gives KivMode07.txt, not KivMode7.txt.
std::u16string ModeFilePath(std::u16string_view mode) {
  return ModeFilePathIn(GetInstallFolder(), mode);
}

std::u16string CallFilterListPath(int mode) {
  return InFolder(u"%s\\KivCallFilter\\KivList%d.txt", mode);
}

std::u16string CallFilterListPath(std::u16string_view mode) {
  return InFolder(u"%s\\KivCallFilter\\KivList%s.txt", mode);
}

std::u16string ModeIconPath(int mode, std::u16string_view extension) {
  // The temporary folder string lives until the whole expression ends, so the view Format receives
  // stays valid.
  return Format(u"%s\\KivIcons\\%d.%s", {GetInstallFolder(), mode, extension});
}

std::u16string CellIdFilePath() {
  return InFolder(u"\\KivLocID.txt");
}

std::u16string SwitchRecordPath() {
  return InFolder(u"\\KivSwitch.txt");
}

std::u16string SwitchLockName() {
  return GlobalConfigPath() + u".switch";
}

std::u16string EventLogPath() {
  return InFolder(u"\\KivLog.txt");
}

std::u16string LanguageFilePath() {
  return InFolder(u"\\KivLang\\KivLang.txt");
}

std::u16string MainProgramPath() {
  return InFolder(u"\\KivTools.exe");
}

std::u16string WakeUpProgramPath() {
  return InFolder(u"\\KivWakeUp.exe");
}

}  // namespace kiv
