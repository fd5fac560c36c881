/*
 * Copies one fixed list of relative paths between the install folder and a backup folder, in
 * either direction, through TransferFileSet. Backup, restore and the finishing of a transfer that
 * was cut short use the same list, so they agree on what belongs to the set. A restore first
 * finishes what is pending in its source, then checks the source, and only then touches the
 * install folder.
 */
#include "KivTools/config/mode_backup.h"

#include <algorithm>
#include <vector>

#include "KivTools/config/set_transfer.h"
#include "common/data_paths.h"
#include "common/install_folder.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr std::u16string_view kGlobalFile = u"\\KivModes\\KivPhone.txt";

std::u16string ModeFileBelow(int mode) {
  return Format(u"\\KivModes\\KivMode%d.txt", {mode});
}

// The set in the order it is copied: mode files, lists, global file.
std::vector<std::u16string> SetPaths() {
  // Names every possible file, present or not: this lets a backup remove the files of modes that
  // are gone since the earlier one.
  std::vector<std::u16string> paths;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    paths.push_back(ModeFileBelow(mode));
  }
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    paths.push_back(Format(u"\\KivCallFilter\\KivList%d.txt", {mode}));
  }
  paths.push_back(std::u16string(kGlobalFile));
  return paths;
}

bool IsFile(const std::u16string& path) {
  std::optional<uint32_t> attributes = platform::GetFileAttributes(path);
  return attributes && (*attributes & platform::kFileAttributeDirectory) == 0;
}

std::u16string WithoutTrailingBackslashes(std::u16string_view folder) {
  while (folder.ends_with(u'\\')) {
    folder.remove_suffix(1);
  }
  return std::u16string(folder);
}

void CreateSetFolders(const std::u16string& root) {
  platform::CreateDirectory(root);
  platform::CreateDirectory(root + u"\\KivModes");
  platform::CreateDirectory(root + u"\\KivCallFilter");
}

// At least one mode file or the global file: lists alone are no backup.
bool HoldsModesOrGlobal(const std::u16string& folder) {
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    if (IsFile(folder + ModeFileBelow(mode))) {
      return true;
    }
  }
  return IsFile(folder + std::u16string(kGlobalFile));
}

bool AllWithinSizeLimit(const std::u16string& folder) {
  std::vector<std::u16string> paths = SetPaths();
  return std::all_of(paths.begin(), paths.end(), [&](const std::u16string& path) {
    // The size comes from the directory entry, so a huge file is not read. An absent file passes.
    std::vector<platform::FindData> found = platform::FindFiles(folder + path);
    return found.empty() || found.front().size <= kMaxSetFileBytes;
  });
}

}  // namespace

std::u16string BackupFolderUnder(std::u16string_view chosen) {
  return WithoutTrailingBackslashes(chosen) + u"\\KivBackup";
}

bool BackupModes(std::u16string_view chosen) {
  std::u16string backup = BackupFolderUnder(chosen);
  CreateSetFolders(backup);
  return TransferFileSet({GetInstallFolder(), backup, SetPaths(), AbsentFiles::Removed});
}

bool RestoreModes(std::u16string_view backup) {
  std::u16string source = WithoutTrailingBackslashes(backup);
  std::u16string install = GetInstallFolder();
  // File names ignore case here, and source has lost its trailing backslashes, so "\Program
  // Files\Kivanta\" is recognized too.
  if (ToLower(source) == ToLower(install)) {
    return false;
  }
  // A backup into this folder that was cut short is finished or dropped
  // first, so that what is restored is one whole backup.
  FinishFileSetTransfer(source, SetPaths());
  // Checked only after the finishing above, which can still change the files in source.
  if (!HoldsModesOrGlobal(source) || !AllWithinSizeLimit(source)) {
    return false;
  }
  CreateSetFolders(install);
  return TransferFileSet({source, install, SetPaths(), AbsentFiles::Kept});
}

void FinishInterruptedRestore() {
  FinishFileSetTransfer(GetInstallFolder(), SetPaths());
}

}  // namespace kiv
