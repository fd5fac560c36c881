#include "KivTools/config/set_transfer.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/codepage.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr std::u16string_view kStagedSuffix = u".kivnew";
// Written last of all staging, holding the paths to remove; its presence
// means the new set is whole and is to be switched in.
constexpr std::u16string_view kMarkerName = u"\\KivTransfer.txt";
constexpr std::u16string_view kMarkerHeader = u"Transfer";

TransferInterruption& Interruption() {
  static TransferInterruption interruption;
  return interruption;
}

bool Interrupted(TransferPoint point, size_t index) {
  return Interruption() && Interruption()(point, index);
}

std::u16string Staged(const std::u16string& path) {
  return path + std::u16string(kStagedSuffix);
}

bool Exists(const std::u16string& path) {
  return platform::GetFileAttributes(path).has_value();
}

bool IsFile(const std::u16string& path) {
  std::optional<uint32_t> attributes = platform::GetFileAttributes(path);
  return attributes && (*attributes & platform::kFileAttributeDirectory) == 0;
}

// A file there can be replaced or removed: it is a writable file, or absent.
bool CanReplace(const std::u16string& path) {
  std::optional<uint32_t> attributes = platform::GetFileAttributes(path);
  return !attributes || (*attributes & (platform::kFileAttributeDirectory |
                                        platform::kFileAttributeReadOnly)) == 0;
}

// This runs at every start of the program: a listing of each folder of the
// set finds what is staged, where trying to remove every file's staged copy
// cost as much as the rest of a start.
void DropStaged(const std::u16string& target, const std::vector<std::u16string>& paths) {
  std::set<std::u16string> folders;
  for (const std::u16string& path : paths) {
    folders.insert(path.substr(0, path.rfind(u'\\')));
  }
  for (const std::u16string& folder : folders) {
    const std::u16string pattern = target + folder + u"\\*" + std::u16string(kStagedSuffix);
    for (const platform::FindData& found : platform::FindFiles(pattern)) {
      const std::u16string staged = folder + u"\\" + found.name;
      const std::u16string path = staged.substr(0, staged.size() - kStagedSuffix.size());
      if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
        platform::DeleteFile(target + staged);
      }
    }
  }
}

bool WriteMarker(const std::u16string& target, const std::vector<std::u16string>& removed) {
  std::u16string text(kMarkerHeader);
  for (const std::u16string& path : removed) {
    text += u"\n" + path;
  }
  return platform::SaveTextFile(target + std::u16string(kMarkerName), text + u"\n");
}

std::optional<std::vector<std::u16string>> ReadMarker(const std::u16string& target) {
  std::optional<std::vector<uint8_t>> bytes =
      platform::ReadFileBytes(target + std::u16string(kMarkerName));
  if (!bytes) {
    return std::nullopt;
  }
  std::u16string text = platform::MultiByteToWide(std::span<const uint8_t>(*bytes));
  std::erase(text, u'\r');
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t end = text.find(u'\n'); end != std::u16string::npos;
       start = end + 1, end = text.find(u'\n', start)) {
    lines.push_back(text.substr(start, end - start));
  }
  if (lines.empty() || lines.front() != kMarkerHeader) {
    return std::vector<std::u16string>{};  // a torn marker cannot be: saves are whole
  }
  lines.erase(lines.begin());
  return lines;
}

// Every staged file replaces its target (each replacement is whole), then
// the removals; the marker goes last. Safe to repeat after a crash.
bool SwitchIn(const std::u16string& target, const std::vector<std::u16string>& candidates,
              const std::vector<std::u16string>& removed) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::u16string path = target + candidates[i];
    if (!Exists(Staged(path))) {
      continue;
    }
    // Short changes of the same file by other processes wait meanwhile.
    platform::FileChangeLock lock(path);
    if (!platform::CopyFile(Staged(path), path, platform::Overwrite::Yes)) {
      return false;
    }
    platform::DeleteFile(Staged(path));
    if (Interrupted(TransferPoint::Replaced, i)) {
      return false;
    }
  }
  for (const std::u16string& path : removed) {
    platform::DeleteFile(target + path);
  }
  if (Interrupted(TransferPoint::Removed, 0)) {
    return false;
  }
  return platform::DeleteFile(target + std::u16string(kMarkerName));
}

}  // namespace

bool TransferFileSet(const SetTransfer& transfer) {
  const std::u16string& target = transfer.target;
  FinishFileSetTransfer(target, transfer.paths);
  std::vector<std::u16string> copied;
  std::vector<std::u16string> removed;
  for (const std::u16string& path : transfer.paths) {
    if (IsFile(transfer.source + path)) {
      copied.push_back(path);
    } else if (transfer.absent == AbsentFiles::Removed && Exists(target + path)) {
      removed.push_back(path);
    }
  }
  auto replaceable = [&](const std::u16string& path) { return CanReplace(target + path); };
  if (copied.empty() || !std::all_of(copied.begin(), copied.end(), replaceable) ||
      !std::all_of(removed.begin(), removed.end(), replaceable)) {
    return false;
  }
  for (size_t i = 0; i < copied.size(); ++i) {
    if (!platform::CopyFile(transfer.source + copied[i], Staged(target + copied[i]),
                            platform::Overwrite::Yes)) {
      DropStaged(target, copied);
      return false;
    }
    if (Interrupted(TransferPoint::Staged, i)) {
      return false;
    }
  }
  if (!WriteMarker(target, removed)) {
    DropStaged(target, copied);
    return false;
  }
  if (Interrupted(TransferPoint::Marked, 0)) {
    return false;
  }
  return SwitchIn(target, copied, removed);
}

void FinishFileSetTransfer(std::u16string_view target, const std::vector<std::u16string>& paths) {
  std::u16string folder(target);
  if (std::optional<std::vector<std::u16string>> removed = ReadMarker(folder)) {
    SwitchIn(folder, paths, *removed);
  } else {
    DropStaged(folder, paths);
  }
}

void SetTransferInterruption(TransferInterruption interruption) {
  Interruption() = std::move(interruption);
}

}  // namespace kiv
