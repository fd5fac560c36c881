/*
 * Finds, reads, inserts and rewrites tagged notification blocks directly in the text of a
 * ConfigFile, without keeping a parsed form between calls. A block is located by the name in its
 * opening entry, and its Options, Duration and Wave entries are then searched for behind that
 * entry's ">". Lookups by number first turn the number into a name and go the same way. The public
 * readers return copies, while inserting and rewriting change the text itself, so a view taken
 * before an edit must not be used after it. The registry scan passes each device event through the
 * same read-or-insert step.
 */
#include "KivTools/config/notification_blocks.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/text.h"
#include "platform/registry.h"

namespace kiv {

namespace {

constexpr size_t npos = std::u16string::npos;
constexpr std::u16string_view kBlockTag = u"<Notification";
// Includes the tab, so that a block inserted at this position starts at the line's beginning and
// the old first block keeps its indent.
constexpr std::u16string_view kFirstBlock = u"\t<Notification";
constexpr std::u16string_view kModeEnd = u"<\\Mode";

// The value of the entry that starts at `entry`: from two characters after
// its next ":" up to its next ">". None when either is missing.
struct ValueBounds {
  size_t begin = 0;
  size_t end = 0;
  // A ">" right after the colon: the value reads empty and is never written.
  bool closedEarly() const { return end < begin; }
  // Without the check the unsigned subtraction would wrap: in "<Wave :>" the ">" lies one before
  // begin.
  size_t length() const { return closedEarly() ? 0 : end - begin; }
};

// In "<Duration : 15>" the colon is at 10 and the ">" at 14, so the value runs from 12 up to 14,
// skipping the space after the colon.
std::optional<ValueBounds> BoundsOf(std::u16string_view text, size_t entry) {
  size_t colon = text.find(u':', entry);
  size_t close = text.find(u'>', entry);
  if (colon == npos || close == npos) {
    return std::nullopt;
  }
  return ValueBounds{colon + 2, close};
}

std::u16string_view ValueText(std::u16string_view text, ValueBounds bounds) {
  // When the colon is the text's last character, begin is one past the size, and substr would
  // throw without the min.
  return text.substr(std::min(bounds.begin, text.size()), bounds.length());
}

// The name in the opening entry at `at`; empty when it has none.
std::u16string_view BlockName(std::u16string_view text, size_t at) {
  std::optional<ValueBounds> bounds = BoundsOf(text, at);
  return bounds ? ValueText(text, *bounds) : std::u16string_view();
}

// Reads the entry named `name` at or after *from and moves *from to its ">".
std::optional<std::u16string_view> ReadEntry(std::u16string_view text, std::u16string_view name,
                                             size_t* from) {
  size_t entry = text.find(name, *from);
  // A miss leaves *from where it was, so the next entry is still searched for from the same place.
  if (entry == npos) {
    return std::nullopt;
  }
  std::optional<ValueBounds> bounds = BoundsOf(text, entry);
  if (!bounds) {
    return std::nullopt;
  }
  *from = bounds->end;
  return ValueText(text, *bounds);
}

// The opening entry of the block whose name reads `name`: the same text
// elsewhere (a mode name, a longer block name, a wave) is no block.
size_t FindBlock(std::u16string_view text, std::u16string_view name) {
  for (size_t at = FindText(text, kBlockTag); at != npos; at = FindText(text, kBlockTag, at + 1)) {
    if (BlockName(text, at) == name) {
      return at;
    }
  }
  return npos;
}

std::optional<NotificationValues> ReadNotification(std::u16string_view text,
                                                   std::u16string_view name,
                                                   std::u16string_view wave) {
  size_t found = FindBlock(text, name);
  if (found == npos) {
    return std::nullopt;
  }
  NotificationValues values{0, 0, std::u16string(wave)};
  // Starting behind the opening entry keeps a block name that holds a word such as "Options" from
  // being taken for the entry.
  size_t from = text.find(u'>', found);
  // Only an empty name gets here, since an opening entry without ">" reads as unnamed.
  if (from == npos) {
    return values;
  }
  // The three reads share `from` and so depend on the order in which FormatNotificationBlock
  // writes the entries.
  if (auto options = ReadEntry(text, u"Options", &from)) {
    values.options = ReadsAs(*options);
  }
  if (auto duration = ReadEntry(text, u"Duration", &from)) {
    values.duration = ReadsAs(*duration);
  }
  if (auto found_wave = ReadEntry(text, u"Wave", &from)) {
    values.wave = *found_wave;
  }
  return values;
}

}  // namespace

// The single space after each colon is part of the format: BoundsOf skips exactly one character
// there.
std::u16string FormatNotificationBlock(const NotificationBlock& block) {
  return Format(
      u"\t<Notification : %s>\n\t\t<Options : %d>\n\t\t<Duration : %d>\n\t\t<Wave : %s>\n",
      {block.name, block.options, block.duration, block.wave});
}

std::vector<std::u16string> NotificationBlockNames(const ConfigFile& mode, int count) {
  std::u16string_view text = mode.Text();
  std::vector<std::u16string> names;
  // The limit is checked before each name is added, so a count of 0 or less gives an empty list.
  for (size_t at = text.find(kBlockTag); at != npos && std::ssize(names) < count;
       at = text.find(kBlockTag, at + kBlockTag.size())) {
    names.emplace_back(BlockName(text, at));
  }
  return names;
}

NotificationBlock GetNotificationBlock(const ConfigFile& mode, int k) {
  std::vector<std::u16string> names = NotificationBlockNames(mode, k);
  // The test for k below 1 also keeps the index k - 1 from going negative.
  if (k < 1 || std::ssize(names) < k) {
    return {};
  }
  return NotificationBlockNamed(mode, names[k - 1]);
}

NotificationBlock NotificationBlockNamed(const ConfigFile& mode, std::u16string_view name) {
  if (name.empty()) {
    return {};
  }
  // A name that has no block still comes back with the name set, with zeros and an empty wave.
  NotificationBlock block{std::u16string(name), 0, 0, u""};
  if (auto values = ReadNotification(mode.Text(), name, u"")) {
    block.options = values->options;
    block.duration = values->duration;
    block.wave = std::move(values->wave);
  }
  return block;
}

std::optional<NotificationValues> ReadOrAddNotification(ConfigFile& mode, std::u16string_view name,
                                                        std::u16string_view wave) {
  std::u16string_view text = mode.Text();
  if (text.empty()) {
    return std::nullopt;
  }
  if (auto values = ReadNotification(text, name, wave)) {
    return values;
  }
  // New blocks go above the first one, or before the mode's end tag when there is none yet. With
  // neither anchor the text stays unchanged.
  size_t anchor = text.find(kFirstBlock);
  if (anchor == npos) {
    anchor = text.find(kModeEnd);
  }
  if (anchor != npos) {
    NotificationBlock block{std::u16string(name), kDefaultNotificationOptions,
                            kDefaultNotificationDuration, std::u16string(wave)};
    mode.Insert(anchor, FormatNotificationBlock(block));
  }
  // The zeros are returned whether or not a block was inserted; the defaults stand only in the
  // text.
  return NotificationValues{0, 0, std::u16string(wave)};
}

void SetNotificationValues(ConfigFile& mode, const NotificationBlock& block) {
  std::u16string_view text = mode.Text();
  size_t found = FindBlock(text, block.name);
  if (found == npos) {
    // The mode's end tag is no fallback here, so a mode without blocks gets none from this call.
    size_t anchor = text.find(kFirstBlock);
    if (anchor != npos) {
      mode.Insert(anchor, FormatNotificationBlock(block));
    }
    return;
  }
  // This position lies before all values rewritten below, so it stays valid when they change the
  // text's length.
  size_t start = text.find(u'>', found);
  if (start == npos) {
    return;
  }
  const std::array<std::pair<std::u16string_view, std::u16string>, 3> entries{{
      {u"Options", ToText(block.options)},
      {u"Duration", ToText(block.duration)},
      {u"Wave", block.wave},
  }};
  for (const auto& [entry, value] : entries) {
    // The text is fetched again on each pass because the previous Replace has changed it.
    std::u16string_view current = mode.Text();
    size_t at = current.find(entry, start);
    std::optional<ValueBounds> bounds = at == npos ? std::nullopt : BoundsOf(current, at);
    // A missing entry is skipped, and so is one closed early: its begin lies behind the ">", where
    // a write would land outside the entry.
    if (bounds && !bounds->closedEarly()) {
      mode.Replace(bounds->begin, bounds->length(), value);
    }
  }
}

// Walks the event subkeys by index and skips those that cannot be listed or opened. As each insert
// goes above the first block, events added later stand higher in the text.
int AddDeviceNotifications(ConfigFile& mode) {
  constexpr std::u16string_view kEvents = u"\\ControlPanel\\Notifications";
  std::optional<platform::RegKey> events =
      platform::RegKey::Open(platform::Hive::CurrentUser, kEvents);
  if (!events) {
    return 0;
  }
  int count = 0;
  const uint32_t subKeys = events->SubKeyCount();
  for (uint32_t i = 0; i < subKeys; ++i) {
    std::optional<std::u16string> name = events->EnumSubKey(i, 255);
    if (!name) {
      continue;
    }
    std::u16string path = std::u16string(kEvents) + u"\\" + *name;
    if (path == u"\\ControlPanel\\Notifications\\Phone") {
      continue;
    }
    std::optional<platform::RegKey> event =
        platform::RegKey::Open(platform::Hive::CurrentUser, path);
    if (!event) {
      continue;
    }
    std::u16string display = event->QueryString(u"", 196).value_or(u"");
    if (display.size() > 5) {
      std::u16string wave = event->QueryString(u"Wave", 150).value_or(u"");
      ReadOrAddNotification(mode, display, wave);
      // Counts events that already had a block too, so the result is not the number of blocks
      // added.
      ++count;
    }
  }
  return count;
}

}  // namespace kiv
