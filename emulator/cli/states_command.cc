#include "emulator/cli/command.h"
#include "emulator/device_view.h"
#include "platform/emulated/storage/device_db.h"

namespace emulator::cli {

// The device states a person can see on the phone (screen, volumes, radios,
// display, password, ...), as the emulated services keep them: "name value" a
// line.
int StatesCommand(const Invocation& given, std::ostream& out) {
  Invocation invocation = given;
  bool json = TakeJsonOption(invocation);
  ExpectArgs(invocation, 0, 0, "states [--json]");
  OpenDevice(invocation);
  if (json) {
    out << JsonText(StatesJson()) << "\n";
    return 0;
  }
  std::optional<platform::emulated::DbSession> db = platform::emulated::OpenDeviceDb();
  if (!db) {
    throw CommandError(platform::emulated::LastDeviceDbError());
  }
  platform::emulated::Statement rows = db->Prepare(
      "SELECT name, value FROM meta WHERE name LIKE 'state.%' OR name LIKE 'screen\\_%' "
      "ESCAPE '\\' ORDER BY name");
  while (rows.Next()) {
    std::string name = rows.Text(0);
    if (name.starts_with("state.")) {
      name.erase(0, 6);
    }
    // The password's digest is a secret, even hashed.
    out << name << " " << (name.ends_with(".digest") ? "***" : rows.Text(1)) << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
