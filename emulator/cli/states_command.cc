#include "emulator/cli/command.h"
#include "emulator/explain/device_view.h"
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
  // The same reading as the page's, as "name value" lines.
  if (!platform::emulated::OpenDeviceDb()) {
    throw CommandError(platform::emulated::LastDeviceDbError());
  }
  Json states = StatesJson();
  for (const auto& [name, value] : states.items()) {
    out << name << " " << value.get<std::string>() << "\n";
  }
  return 0;
}

}  // namespace emulator::cli
