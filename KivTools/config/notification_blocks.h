// The per-event notification blocks of a mode file:
// "\t<Notification : name>\n\t\t<Options : %d>\n\t\t<Duration : %d>\n\t\t<Wave : %s>\n".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_file.h"

namespace kiv {

// Options 0x40000008 and Duration 10: what a block starts with.
inline constexpr int kDefaultNotificationOptions = 1073741832;
inline constexpr int kDefaultNotificationDuration = 10;

struct NotificationBlock {
  std::u16string name;
  int options = 0;
  int duration = 0;
  std::u16string wave;

  bool operator==(const NotificationBlock&) const = default;
};

std::u16string FormatNotificationBlock(const NotificationBlock& block);

// Block k (1-based); an empty block when the text has fewer.
NotificationBlock GetNotificationBlock(const ConfigFile& mode, int k);

// The names of blocks 1 to count in one pass (fewer when the text has fewer);
// a block without a readable name gives "".
std::vector<std::u16string> NotificationBlockNames(const ConfigFile& mode, int count);

// What GetNotificationBlock gives for the first block whose opening entry
// names `name`. An empty block for an empty name.
NotificationBlock NotificationBlockNamed(const ConfigFile& mode, std::u16string_view name);

struct NotificationValues {
  int options = 0;
  int duration = 0;
  std::u16string wave;
};

// The values of the first block whose opening entry names `name`; entries it
// cannot find keep 0 and the given wave. A name without a block
// gets a new default block (and 0, 0 here). None when the text is empty.
std::optional<NotificationValues> ReadOrAddNotification(ConfigFile& mode, std::u16string_view name,
                                                        std::u16string_view wave);

// Rewrites Options, Duration and Wave of the block named so, or inserts a
// block above the first one when there is none.
void SetNotificationValues(ConfigFile& mode, const NotificationBlock& block);

// Adds a default block for every device event (display name longer than five
// characters, "Phone" excepted) that the text lacks; the count of such events.
int AddDeviceNotifications(ConfigFile& mode);

}  // namespace kiv
