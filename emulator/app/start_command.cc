#include <iostream>
#include <optional>
#include <set>

#include "emulator/app/commands.h"
#include "emulator/app/device_api.h"
#include "emulator/app/device_events.h"
#include "emulator/app/kivdevice_runner.h"
#include "emulator/cli/command.h"
#include "emulator/operate/daemon.h"
#include "emulator/setup/device_builder.h"
#include "emulator/web/change_watcher.h"
#include "emulator/web/web_screen.h"
#include "platform/emulated/storage/device_root.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "start [--http ADDRESS:PORT]";

// The web screen with what keeps its pages up to date: a watch on
// device.db's folder and on the programs' data files.
struct WebScreenRun {
  std::unique_ptr<web::WebScreen> screen;
  std::unique_ptr<DeviceEvents> events;
  std::unique_ptr<web::ChangeWatcher> deviceWatch;
  std::unique_ptr<web::ChangeWatcher> filesWatch;
};

WebScreenRun StartWebScreen(const Invocation& invocation, const web::ListenAddress& address,
                            const std::filesystem::path& root, std::ostream& out) {
  web::WebScreenOptions options;
  options.address = address;
  std::optional<std::filesystem::path> data = platform::emulated::HostPath(kProgramFolder);
  std::filesystem::path dataFolder = data.value_or(root / "fs");
  options.dataFolder = dataFolder;
  options.routes = DeviceApiRoutes({root, invocation.programDir});
  options.limits.maxBodyBytes = web::kMaxRequestBody;
  WebScreenRun run;
  run.screen = std::make_unique<web::WebScreen>(std::move(options));
  run.events = std::make_unique<DeviceEvents>(*run.screen, dataFolder);
  DeviceEvents* events = run.events.get();
  run.screen->OnPageOpened([events] { events->PageOpened(); });
  std::string error;
  if (!run.screen->Start(error)) {
    throw CommandError(error);
  }
  using Paths = std::set<std::filesystem::path>;
  run.deviceWatch = std::make_unique<web::ChangeWatcher>(
      std::vector<std::filesystem::path>{root}, std::vector<std::filesystem::path>{},
      [events](const Paths& paths) { events->DeviceChanged(paths); });
  run.filesWatch = std::make_unique<web::ChangeWatcher>(
      std::vector<std::filesystem::path>{}, std::vector<std::filesystem::path>{dataFolder},
      [events](const Paths& paths) { events->FilesChanged(paths); });
  out << "Web screen: " << run.screen->Url() << std::endl;
  return run;
}

}  // namespace

int StartCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 0, 2, kUsage);
  if (!invocation.args.empty() && (invocation.args[0] != "--http" || invocation.args.size() != 2)) {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  std::optional<web::ListenAddress> address;
  if (!invocation.args.empty()) {
    address = web::ParseListenAddress(invocation.args[1]);
    if (!address) {
      throw CommandError("--http takes a loopback address and port, e.g. 127.0.0.1:8240");
    }
  }
  std::filesystem::path root = std::filesystem::absolute(OpenDevice(invocation));
  DeviceDaemon daemon(root);
  // After the daemon's lock, so that a second start never opens a second page.
  WebScreenRun web;
  if (address) {
    web = StartWebScreen(invocation, *address, root, out);
  }
  daemon.Run(out);
  // The watchers call into the events, which call into the screen.
  web.deviceWatch.reset();
  web.filesWatch.reset();
  if (web.screen) {
    // Its workers may wait for a preview or an import: those end now.
    CommandsStopping stopping;
    web.screen->Stop();
  }
  return 0;
}

}  // namespace emulator::cli
