// kivdevice tap, type, key, close and screen: a finger and a keyboard for
// the device, and what its screen shows, as text.
#include <cstdlib>
#include <map>

#include "emulator/cli/process_commands.h"
#include "emulator/cli/screen_commands.h"
#include "emulator/explain/device_view.h"
#include "platform/codepage.h"
#include "platform/emulated/toolkit/input.h"
#include "platform/journal.h"
#include "platform/window.h"

namespace emulator::cli {

namespace {

// Accepts 0 to 4096, both included. The empty text needs its own test, because strtol returns 0
// for it with end on the terminating zero, just as after a good number. "12px" leaves end on the p
// and is refused, and a number too large for long is clamped to a value above 4096.
int ParseCoordinate(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 4096) {
    throw CommandError("not a screen coordinate: '" + text + "'");
  }
  return static_cast<int>(value);
}

}  // namespace

// Names match exactly, in lower case; an unknown one gives nullopt and leaves the error to the
// caller, as ParseKey does. It stands outside the unnamed namespaces because the header offers it
// to other files.
std::optional<uint32_t> KeyByName(const std::string& name) {
  static const std::map<std::string, uint32_t> keys = {
      {"return", platform::VK_RETURN}, {"escape", platform::VK_ESCAPE}, {"back", platform::VK_BACK},
      {"up", platform::VK_UP},         {"down", platform::VK_DOWN},     {"left", platform::VK_LEFT},
      {"right", platform::VK_RIGHT},   {"home", platform::VK_HOME},     {"end", platform::VK_END},
      {"delete", platform::VK_DELETE}};
  auto found = keys.find(name);
  return found == keys.end() ? std::nullopt : std::optional(found->second);
}

namespace {

uint32_t ParseKey(const std::string& name) {
  std::optional<uint32_t> key = KeyByName(name);
  if (!key) {
    // This list repeats the names in KeyByName's map by hand, so a key added there has to be added
    // here too.
    throw CommandError("unknown key '" + name +
                       "' (return, escape, back, up, down, left, right, home, end, delete)");
  }
  return *key;
}

}  // namespace

int TapCommand(const Invocation& invocation, std::ostream&) {
  ExpectArgs(invocation, 2, 4, "tap X Y [--control] [--double]");
  platform::Point point{ParseCoordinate(invocation.args[0]), ParseCoordinate(invocation.args[1])};
  uint32_t keyFlags = 0;
  auto kind = platform::emulated::TapKind::Single;
  // Options start after the two coordinates and may come in either order or together: --control
  // sets a flag bit while --double replaces the kind, so neither undoes the other.
  for (size_t i = 2; i < invocation.args.size(); ++i) {
    if (invocation.args[i] == "--control") {
      keyFlags |= platform::emulated::MK_CONTROL;
    } else if (invocation.args[i] == "--double") {
      kind = platform::emulated::TapKind::Double;
    } else {
      throw CommandError("unknown option '" + invocation.args[i] + "' (see kivdevice --help)");
    }
  }
  // Coordinates and options have been parsed by now, so a typing mistake ends the command before
  // the device is opened.
  OpenDevice(invocation);
  if (!platform::emulated::InjectTap(point, keyFlags, kind)) {
    throw CommandError("no window at " + invocation.args[0] + "," + invocation.args[1], 1);
  }
  // Reached only when the tap found a window. The wait gives the device's programs time to react
  // before the command returns, so that a following command can look at the result.
  WaitForIdleDevice(kDefaultIdleTimeout);
  return 0;
}

int TypeCommand(const Invocation& invocation, std::ostream&) {
  ExpectArgs(invocation, 1, 1, "type TEXT");
  OpenDevice(invocation);
  // The text arrives as bytes and is widened first, since the injection takes UTF-16. A false
  // result means that no window took the text, and the command fails without waiting.
  if (!platform::emulated::InjectText(platform::MultiByteToWide(invocation.args[0]))) {
    throw CommandError("no window takes typing", 1);
  }
  WaitForIdleDevice(kDefaultIdleTimeout);
  return 0;
}

int KeyCommand(const Invocation& invocation, std::ostream&) {
  ExpectArgs(invocation, 1, 2, "key NAME [--shift]");
  if (invocation.args.size() == 2 && invocation.args[1] != "--shift") {
    throw CommandError("usage: kivdevice key NAME [--shift]");
  }
  // The shift state travels inside the key value, as a flag OR-ed onto the virtual key, so
  // InjectKey needs no second argument.
  uint32_t key = ParseKey(invocation.args[0]) |
                 (invocation.args.size() == 2 ? platform::emulated::kShiftKeyFlag : 0);
  OpenDevice(invocation);
  if (!platform::emulated::InjectKey(key)) {
    throw CommandError("no window takes keys", 1);
  }
  WaitForIdleDevice(kDefaultIdleTimeout);
  return 0;
}

// As the title bar's close box does: the window's owner decides what a
// close means (a question, a result, nothing).
int CloseCommand(const Invocation& invocation, std::ostream&) {
  ExpectArgs(invocation, 1, 1, "close TITLE");
  OpenDevice(invocation);
  const std::u16string title = platform::MultiByteToWide(invocation.args[0]);
  platform::Hwnd window = platform::FindWindow(u"", title);
  if (window == platform::Hwnd::None) {
    throw CommandError("no window \"" + invocation.args[0] + "\"", 1);
  }
  // Journalled before the post, so this entry precedes anything the window records in answer. 0x10
  // is the number of WM_CLOSE, the message posted next.
  platform::Journal("window", "PostMessage \"" + invocation.args[0] + "\" 0x10 0 0");
  if (!platform::PostMessage(window, platform::WM_CLOSE, 0, 0)) {
    throw CommandError("window \"" + invocation.args[0] + "\" takes no messages", 1);
  }
  // PostMessage queues the message and returns without waiting for the window to handle it, so the
  // waiting is done here.
  WaitForIdleDevice(kDefaultIdleTimeout);
  return 0;
}

int ScreenCommand(const Invocation& given, std::ostream& out) {
  // Copied because TakeJsonOption works on a changeable invocation; ExpectArgs then sees the words
  // without the option and can demand none.
  Invocation invocation = given;
  bool json = TakeJsonOption(invocation);
  ExpectArgs(invocation, 0, 0, "screen [--json]");
  OpenDevice(invocation);
  if (json) {
    out << JsonText(ScreenJson()) << "\n";
  } else {
    out << platform::emulated::DescribeScreen();
  }
  return 0;
}

}  // namespace emulator::cli
