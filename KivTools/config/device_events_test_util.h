// The notification events of the test device: as its registry holds them,
// and the blocks a new mode file should get for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace kiv::test {

struct DeviceEvent {
  std::u16string subKey;
  std::u16string name;
  std::u16string wave;
};

inline std::vector<DeviceEvent> ReadDeviceEvents() {
  std::vector<DeviceEvent> events;
  const std::u16string root = u"\\ControlPanel\\Notifications";
  auto key = platform::RegKey::Open(platform::Hive::CurrentUser, root);
  for (uint32_t i = 0; key && i < key->SubKeyCount(); ++i) {
    std::u16string subKey = key->EnumSubKey(i).value_or(u"");
    auto event = platform::RegKey::Open(platform::Hive::CurrentUser, root + u"\\" + subKey);
    events.push_back(
        {subKey, event->QueryString(u"").value_or(u""), event->QueryString(u"Wave").value_or(u"")});
  }
  return events;
}

// The events of the standard profile a new mode file gets a block for,
// newest first: all but "Phone" and the short-named "Beam".
inline constexpr struct {
  std::u16string_view name;
  std::u16string_view wave;
} kStandardEventBlocks[] = {
    {u"ActiveSync: End sync", u"\\Windows\\Infend.wav"},
    {u"ActiveSync: Begin sync", u"\\Windows\\Startup.wav"},
    {u"Main battery low", u"\\Windows\\Critical.wav"},
    {u"Phone: Missed call", u""},
    {u"Phone: Voice mail", u"\\Windows\\Voicbeep.wav"},
    {u"Messaging: New text message", u"\\Windows\\Notify.wav"},
    {u"Messaging: New e-mail message", u"\\Windows\\Notify.wav"},
    {u"Alarms", u"\\Windows\\Alarm2.wav"},
    {u"Reminders", u"\\Windows\\Alarm1.wav"},
};

// Their blocks as a new mode file of the standard device holds them.
inline std::u16string ExpectedDeviceBlocks() {
  std::u16string blocks;
  for (const auto& event : kStandardEventBlocks) {
    blocks += u"\t<Notification : " + std::u16string(event.name) +
              u">\n\t\t<Options : 1073741832>\n\t\t<Duration : 10>\n\t\t<Wave : " +
              std::u16string(event.wave) + u">\n";
  }
  return blocks;
}

}  // namespace kiv::test
