/*
 * Runs the device's daemon in this process, with a web page beside it when --http is given. The
 * words and the address are checked first, then the device is opened, the daemon object made, the
 * page started and, last, the daemon run. The page is given a runner for the kivdevice program and
 * the list of commands in kPageCommands.
 */
#include <iostream>
#include <optional>

#include "emulator/cli/command.h"
#include "emulator/daemon.h"
#include "emulator/device_builder.h"
#include "emulator/web/kivdevice_runner.h"
#include "emulator/web/web_screen.h"
#include "platform/emulated/device_root.h"

namespace emulator::cli {

namespace {

constexpr const char* kUsage = "start [--http ADDRESS:PORT]";

// What the page may do: look and drive, never build or replace the device.
const std::set<std::string> kPageCommands = {
    "exec",   "reg", "path", "journal", "clock",   "radio",  "calendar", "contacts",  "windows",
    "screen", "tap", "type", "key",     "wakeups", "states", "preview",  "wait-idle", "poweroff"};

// Returns a started page or throws; the caller owns the page and must keep it for as long as it
// should serve.
std::unique_ptr<web::WebScreen> StartWebScreen(const Invocation& invocation,
                                               const web::ListenAddress& address,
                                               const std::filesystem::path& root,
                                               std::ostream& out) {
  web::WebScreenOptions options;
  options.address = address;
  // Where the program folder has no host path, the page gets the device's "fs" folder instead.
  std::optional<std::filesystem::path> data = platform::emulated::HostPath(kProgramFolder);
  options.dataFolder = data.value_or(root / "fs");
  options.commands = kPageCommands;
  options.runCommand = web::KivdeviceRunner(invocation.programDir / "kivdevice", root);
  auto screen = std::make_unique<web::WebScreen>(std::move(options));
  std::string error;
  if (!screen->Start(error)) {
    throw CommandError(error);
  }
  // endl flushes, so the address is visible before the daemon's Run takes over.
  out << "Web screen: " << screen->Url() << std::endl;
  return screen;
}

}  // namespace

int StartCommand(const Invocation& invocation, std::ostream& out) {
  ExpectArgs(invocation, 0, 2, kUsage);
  if (!invocation.args.empty() && (invocation.args[0] != "--http" || invocation.args.size() != 2)) {
    throw CommandError(std::string("usage: kivdevice ") + kUsage);
  }
  // Stays empty without --http, and then no page is started below.
  std::optional<web::ListenAddress> address;
  if (!invocation.args.empty()) {
    address = web::ParseListenAddress(invocation.args[1]);
    if (!address) {
      throw CommandError("--http takes a loopback address and port, e.g. 127.0.0.1:8240");
    }
  }
  // Made absolute so that the root keeps its meaning for the daemon and the page's commands
  // whatever their working folder.
  std::filesystem::path root = std::filesystem::absolute(OpenDevice(invocation));
  DeviceDaemon daemon(root);
  // After the daemon's lock, so that a second start never opens a second page.
  std::unique_ptr<web::WebScreen> screen;
  if (address) {
    screen = StartWebScreen(invocation, *address, root, out);
  }
  // `screen` is declared after `daemon` and so is destroyed first: the page lives through Run and
  // goes before the daemon does.
  daemon.Run(out);
  return 0;
}

}  // namespace emulator::cli
