// The floor of a device program's start: open the device's database (as
// every program's first device call does) and exit.
#include "platform/emulated/storage/device_db.h"

int main() {
  return platform::emulated::OpenDeviceDb() ? 0 : 1;
}
