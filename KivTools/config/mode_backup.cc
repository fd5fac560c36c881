#include "KivTools/config/mode_backup.h"

#include <algorithm>
#include <vector>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/install_folder.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr std::u16string_view kStagedSuffix = u".kivtmp-set";

struct SetFile {
  std::u16string relative;  // below the folder that holds KivModes
  int mode = 0;             // 0 for the global file
  bool isList = false;
};

// The set in the order it is copied: mode files, lists, global file.
std::vector<SetFile> FileSet() {
  std::vector<SetFile> files;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    files.push_back({Format(u"\\KivModes\\KivMode%d.txt", {mode}), mode, false});
  }
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    files.push_back({Format(u"\\KivCallFilter\\KivList%d.txt", {mode}), mode, true});
  }
  files.push_back({u"\\KivModes\\KivPhone.txt", 0, false});
  return files;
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

// Every file of the set present under source replaces its namesake under
// target; the set's other files under target are removed. Nothing changes
// unless every present file could first be copied beside its target.
bool ReplaceFileSet(const std::u16string& source, const std::u16string& target) {
  std::vector<SetFile> present;
  std::vector<SetFile> absent;
  for (SetFile& file : FileSet()) {
    (IsFile(source + file.relative) ? present : absent).push_back(std::move(file));
  }
  // A target that is a folder could not be replaced at the end.
  if (present.empty() || std::any_of(present.begin(), present.end(), [&](const SetFile& file) {
        return platform::GetFileAttributes(target + file.relative) ==
               platform::kFileAttributeDirectory;
      })) {
    return false;
  }
  std::vector<std::u16string> staged;
  for (const SetFile& file : present) {
    std::u16string copy = target + file.relative + std::u16string(kStagedSuffix);
    if (!platform::CopyFile(source + file.relative, copy, platform::Overwrite::Yes)) {
      for (const std::u16string& done : staged) {
        platform::DeleteFile(done);
      }
      platform::DeleteFile(copy);
      return false;
    }
    staged.push_back(std::move(copy));
  }
  bool placed = true;
  for (size_t i = 0; i < present.size(); ++i) {
    placed =
        platform::CopyFile(staged[i], target + present[i].relative, platform::Overwrite::Yes) &&
        placed;
    platform::DeleteFile(staged[i]);
  }
  for (const SetFile& file : absent) {
    platform::DeleteFile(target + file.relative);
  }
  return placed;
}

bool HoldsBlock(const std::u16string& path, std::u16string_view block) {
  ConfigFile file;
  file.Open(path);
  bool holds = file.Text().find(block) != std::u16string::npos;
  file.Close();
  return holds;
}

// A backup the system made: the global file, and modes numbered from 1
// without gaps, each a mode file.
bool IsWholeBackup(const std::u16string& backup) {
  if (!HoldsBlock(backup + u"\\KivModes\\KivPhone.txt", u"<Kivanta>")) {
    return false;
  }
  int modes = 0;
  bool gap = false;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    std::u16string path = backup + Format(u"\\KivModes\\KivMode%d.txt", {mode});
    if (!IsFile(path)) {
      gap = true;
    } else if (gap || !HoldsBlock(path, u"<Mode>")) {
      return false;
    } else {
      ++modes;
    }
  }
  return modes > 0;
}

}  // namespace

std::u16string BackupFolderUnder(std::u16string_view chosen) {
  return WithoutTrailingBackslashes(chosen) + u"\\KivBackup";
}

bool BackupModes(std::u16string_view chosen) {
  std::u16string backup = BackupFolderUnder(chosen);
  CreateSetFolders(backup);
  return ReplaceFileSet(GetInstallFolder(), backup);
}

bool RestoreModes(std::u16string_view backup) {
  std::u16string source = WithoutTrailingBackslashes(backup);
  std::u16string install = GetInstallFolder();
  if (ToLower(source) == ToLower(install) || !IsWholeBackup(source)) {
    return false;
  }
  CreateSetFolders(install);
  return ReplaceFileSet(source, install);
}

}  // namespace kiv
