// One emulated device for all benchmarks: the standard profile plus one more
// notification event, so that a new mode file carries ten blocks.
#pragma once

#include <string>

#include "KivTools/config/data_files.h"
#include "common/data_paths.h"
#include "platform/registry.h"
#include "tests/support/test_device.h"

namespace kiv::bench {

inline test::TestDevice& BenchDevice() {
  static test::TestDevice* device = [] {
    auto* created = new test::TestDevice();
    auto key = platform::RegKey::Create(platform::Hive::CurrentUser,
                                        u"\\ControlPanel\\Notifications\\CalendarAlert");
    key->SetString(u"", u"Calendar: Reminder");
    key->SetString(u"Wave", u"\\Windows\\Alarm3.wav");
    CreateDataFiles();
    return created;
  }();
  return *device;
}

}  // namespace kiv::bench
