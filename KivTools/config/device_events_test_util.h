// The notification events of the test device, read straight from its
// registry: the oracle for the blocks a mode file should get.
#pragma once

#include <string>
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

// The blocks a new mode file gets, newest event first.
inline std::u16string ExpectedDeviceBlocks() {
  std::u16string blocks;
  for (const DeviceEvent& event : ReadDeviceEvents()) {
    if (event.subKey != u"Phone" && event.name.size() > 5) {
      blocks.insert(0, u"\t<Notification : " + event.name +
                           u">\n\t\t<Options : 1073741832>\n\t\t<Duration : 10>\n\t\t<Wave : " +
                           event.wave + u">\n");
    }
  }
  return blocks;
}

}  // namespace kiv::test
