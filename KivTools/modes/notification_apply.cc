/*
 * Copies the notification blocks of a mode file onto the matching events of the device. Once the
 * EnableNotifs gate is passed, the block names are gathered and the event subkeys are walked, each
 * event looking for a block that carries its display name. Because the walk follows the device's
 * events, a block without an event changes nothing and no event key is created.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "KivTools/config/notification_blocks.h"
#include "KivTools/modes/apply_driver.h"
#include "common/config_file.h"
#include "common/text.h"
#include "platform/registry.h"

namespace kiv {

namespace {

using platform::Hive;
using platform::RegKey;

constexpr std::u16string_view kNotificationsKey = u"\\ControlPanel\\Notifications";
constexpr size_t kSubKeyChars = 255;
constexpr size_t kDisplayNameBytes = 200;

void ApplyMatchingBlock(const ConfigFile& mode, const std::vector<std::u16string>& blockNames,
                        const RegKey& event) {
  // The default value holds the display name. One that exceeds the byte limit is not read, and the
  // event is skipped.
  const std::u16string display = event.QueryString(u"", kDisplayNameBytes).value_or(u"");
  if (display.empty() || std::ranges::find(blockNames, display) == blockNames.end()) {
    return;
  }
  const NotificationBlock block = NotificationBlockNamed(mode, display);
  event.SetDword(u"Options", static_cast<uint32_t>(block.options));
  event.SetDword(u"Duration", static_cast<uint32_t>(block.duration));
  event.SetString(u"Wave", block.wave);
}

}  // namespace

int ModeApplier::ApplyNotifications(std::u16string_view modePath) {
  ConfigFile mode;
  // A missing file needs no branch of its own: its gate value reads as 0 and ends the call below.
  mode.Open(modePath);
  // Any value but 0 switches the notifications on, unlike the other gates.
  if (ReadsAs(mode.GetValue(u"EnableNotifs")) == 0) {
    mode.Close();
    return 0;
  }
  const std::vector<std::u16string> blockNames =
      NotificationBlockNames(mode, mode.CountNotifications());
  if (std::optional<RegKey> events = RegKey::Open(Hive::CurrentUser, kNotificationsKey)) {
    const uint32_t count = events->SubKeyCount();
    for (uint32_t i = 0; i < count; ++i) {
      std::optional<std::u16string> name = events->EnumSubKey(i, kSubKeyChars);
      // An event whose name or key cannot be read is passed over, and the walk goes on.
      std::optional<RegKey> event =
          name ? RegKey::Open(Hive::CurrentUser, std::u16string(kNotificationsKey) + u"\\" + *name)
               : std::nullopt;
      if (event) {
        ApplyMatchingBlock(mode, blockNames, *event);
      }
    }
  }
  mode.Close();
  m_log.Append(u"\n\t- Notification Settings Applied ");
  return 0;
}

}  // namespace kiv
