/*
 * Keeps the numbered mode files and everything that refers to a mode by number in step. Deleting a
 * mode first works out a table from old to new numbers, then moves the files by it, and last
 * rewrites the numbers stored in the global file and in the calendar rules. Adding copies a mode
 * file to the first free number and renames the copy. The files on disk are the only state, so
 * each call looks at them afresh.
 */
#include "KivTools/config/mode_set.h"

#include "KivTools/config/global_config.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr std::u16string_view kModeNameKey = u"Mode Name";
constexpr std::u16string_view kCalendarRuleKey = u"Calendar Rule";

bool ModeFileExists(int mode) {
  std::optional<uint32_t> attributes = platform::GetFileAttributes(ModeFilePath(mode));
  return attributes && (*attributes & platform::kFileAttributeDirectory) == 0;
}

bool IsModeNumber(int number) {
  return number >= kFirstMode && number <= kLastMode;
}

// After mode deleted is gone, the remaining files in their old order take
// the numbers 1 to n.
ModeRenumbering RenumberingWithout(int deleted) {
  // Starts as all zeros, and 0 means gone; index 0 is unused. With files 1, 2, 4 and 5 and mode 1
  // deleted, 2 becomes 1, 4 becomes 2 and 5 becomes 3.
  ModeRenumbering renumbering{};
  int next = kFirstMode;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    if (mode != deleted && ModeFileExists(mode)) {
      renumbering[mode] = next++;
    }
  }
  return renumbering;
}

void DeleteIcons(int mode) {
  for (std::u16string_view extension : kModeIconExtensions) {
    platform::DeleteFile(ModeIconPath(mode, extension));
  }
}

// A list or icon left at the target number belongs to no remaining mode.
void MoveModeFiles(const ModeRenumbering& renumbering) {
  // Goes upwards because a target is never above its mode: whatever mode file lay at the target
  // has by then been deleted or moved down itself.
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    int target = renumbering[mode];
    if (target == 0 || target == mode) {
      continue;
    }
    platform::MoveFile(ModeFilePath(mode), ModeFilePath(target));
    platform::DeleteFile(CallFilterListPath(target));
    platform::MoveFile(CallFilterListPath(mode), CallFilterListPath(target));
    DeleteIcons(target);
    for (std::u16string_view extension : kModeIconExtensions) {
      platform::MoveFile(ModeIconPath(mode, extension), ModeIconPath(target, extension));
    }
  }
}

// A stored mode number after the renumbering; fallback when its mode is
// gone, the value itself when it names no mode number.
std::u16string FollowedReference(std::u16string_view value, const ModeRenumbering& renumbering,
                                 std::u16string_view fallback) {
  // "-1" is no mode number and stays as it is, while "5" without a mode 5 gives the fallback.
  int number = ReadsAs(value);
  if (!IsModeNumber(number)) {
    return std::u16string(value);
  }
  return renumbering[number] == 0 ? std::u16string(fallback) : ToText(renumbering[number]);
}

void FollowGlobalReferences(const ModeRenumbering& renumbering) {
  ConfigFile global;
  if (!global.Open(GlobalConfigPath(), ConfigFile::Access::Change)) {
    return;
  }
  bool changed = false;
  for (auto [key, fallback] : {std::pair{keys::kDefaultMode, std::u16string_view(u"1")},
                               std::pair{keys::kSwitchMode, std::u16string_view(u"-1")}}) {
    std::u16string value = global.GetValue(key);
    std::u16string followed = FollowedReference(value, renumbering, fallback);
    // Saving only on a change keeps the file's bytes when no reference moved.
    if (followed != value) {
      global.SetValue(key, followed);
      changed = true;
    }
  }
  if (changed) {
    global.Save();
  }
  global.Close();
}

void FollowCalendarRules(const ModeRenumbering& renumbering) {
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    ConfigFile file;
    // The files already lie under their new numbers, but their rules still hold old ones, so each
    // file must pass through the table exactly once.
    if (!file.Open(ModeFilePath(mode))) {
      continue;
    }
    std::u16string rules = file.GetValue(kCalendarRuleKey);
    std::u16string followed = RenumberCalendarRules(rules, renumbering);
    if (followed != rules) {
      file.SetValue(kCalendarRuleKey, followed);
      file.Save();
    }
    file.Close();
  }
}

}  // namespace

std::vector<ModeEntry> ListModes() {
  std::vector<ModeEntry> modes;
  for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
    ConfigFile file;
    file.Open(ModeFilePath(mode));
    std::u16string name = file.GetValue(kModeNameKey);
    file.Close();
    // A missing file also gives an empty name and is skipped, so the numbers listed can have gaps.
    if (!name.empty()) {
      modes.push_back(ModeEntry{mode, std::move(name)});
    }
  }
  return modes;
}

std::u16string StorableModeName(std::u16string_view typed) {
  // The cut comes before the marks are removed, so a long name with marks ends up shorter than 49
  // characters. A name of marks alone becomes empty, which RenameMode refuses.
  return WithoutEntryMarks(typed.substr(0, kModeNameField - 1));
}

bool RenameMode(int mode, std::u16string_view name) {
  if (name.empty() || !IsModeNumber(mode)) {
    return false;
  }
  ConfigFile file;
  if (!file.Open(ModeFilePath(mode))) {
    return false;
  }
  file.SetValue(kModeNameKey, name);
  bool saved = file.Save();
  file.Close();
  return saved;
}

std::optional<int> AddModeCopy(int from, std::u16string_view name) {
  if (name.empty() || !IsModeNumber(from)) {
    return std::nullopt;
  }
  int free = kFirstMode;
  while (free <= kLastMode && ModeFileExists(free)) {
    ++free;
  }
  if (free > kLastMode ||
      !platform::CopyFile(ModeFilePath(from), ModeFilePath(free), platform::Overwrite::Yes)) {
    return std::nullopt;
  }
  if (!RenameMode(free, name)) {
    // Without this, a failed rename would leave a second mode under the original's name.
    platform::DeleteFile(ModeFilePath(free));
    return std::nullopt;
  }
  // The copy filters calls as its original does: by the same number list.
  platform::DeleteFile(CallFilterListPath(free));
  // When the original has no list, the copy has none either, since a leftover one was deleted just
  // before.
  platform::CopyFile(CallFilterListPath(from), CallFilterListPath(free), platform::Overwrite::No);
  return free;
}

void DeleteMode(int mode) {
  if (!IsModeNumber(mode)) {
    return;
  }
  // Must be worked out before any file moves, because it reads the old numbers from the files
  // present.
  ModeRenumbering renumbering = RenumberingWithout(mode);
  platform::DeleteFile(ModeFilePath(mode));
  platform::DeleteFile(CallFilterListPath(mode));
  DeleteIcons(mode);
  MoveModeFiles(renumbering);
  FollowGlobalReferences(renumbering);
  FollowCalendarRules(renumbering);
}

std::u16string RenumberCalendarRules(std::u16string_view value,
                                     const ModeRenumbering& renumbering) {
  std::u16string result;
  size_t start = 0;
  for (size_t end = value.find(u'/'); end != std::u16string_view::npos;
       start = end + 1, end = value.find(u'/', start)) {
    // The rule keeps its closing slash, so kept rules join up again unchanged. With mode 2 of 4
    // deleted, "2:2:Work/3:-1:/4:0:/" becomes "2:-1:/3:0:/".
    std::u16string_view rule = value.substr(start, end - start + 1);
    size_t colon = rule.find(u':');
    int target = ReadsAs(rule.substr(0, colon));
    if (colon == std::u16string_view::npos || !IsModeNumber(target)) {
      result += rule;
    } else if (renumbering[target] != 0) {
      result += ToText(renumbering[target]);
      result += rule.substr(colon);
    }
  }
  // Text after the last slash is no complete rule and is kept, so "2:1:" stays even when mode 2 is
  // gone.
  result += value.substr(start);
  return result;
}

}  // namespace kiv
