/*
 * Settles which host folder stands for the device, which program identity the process reports, and
 * where a device path lands on the host. One RootState behind one mutex holds both what was set by
 * call and what was cached from the environment, and a set value wins. HostPath copies the root
 * under that lock, then walks the path part by part without it, so it reads the disk while other
 * threads can still ask for the root.
 */
#include "platform/emulated/storage/device_root.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/codepage.h"
#include "platform/text.h"

namespace platform::emulated {

namespace {

// An environment variable's value, converted once per value it takes: device
// calls ask for it many times, and only tests ever change it. Unset reads as "".
template <typename T>
class EnvCache {
 public:
  // The reference points at the cached value, which a later call may overwrite, so callers copy it
  // or finish with it while they hold the state's mutex.
  template <typename Convert>
  const T& Get(const char* name, Convert convert) {
    const char* value = std::getenv(name);
    std::string_view raw = value == nullptr ? std::string_view() : std::string_view(value);
    // The text is compared, not the pointer, since setenv may reuse the storage. m_filled forces
    // the first conversion even for an empty value, which would equal the initial m_raw.
    if (!m_filled || raw != m_raw) {
      m_raw = raw;
      m_value = convert(raw);
      m_filled = true;
    }
    return m_value;
  }

 private:
  bool m_filled = false;
  std::string m_raw;
  T m_value{};
};

struct RootState {
  std::mutex mutex;
  bool overridden = false;
  std::optional<std::filesystem::path> root;
  std::optional<ProcessIdentity> identity;
  EnvCache<std::optional<std::filesystem::path>> rootFromEnv;
  EnvCache<std::u16string> moduleFromEnv;
  EnvCache<std::u16string> commandLineFromEnv;
};

std::u16string FromUtf8(std::string_view value) {
  return MultiByteToWide(value);
}

std::optional<std::filesystem::path> RootFrom(std::string_view value) {
  // An empty path must not pass as a root: joined with "fs" it would name a folder under the
  // working directory.
  if (value.empty()) {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

RootState& State() {
  static RootState state;
  return state;
}

// The caller holds state.mutex, and keeps it for as long as it uses the reference.
const std::optional<std::filesystem::path>& DeviceRootLocked(RootState& state) {
  if (state.overridden) {
    return state.root;
  }
  return state.rootFromEnv.Get("KIV_DEVICE", RootFrom);
}

// The device takes "/" for "\\" as well; neither may survive inside a part,
// or the part would name a host path of its own.
std::vector<std::u16string> SplitDevicePath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  // Empty parts are dropped, so leading, doubled and trailing separators do not matter:
  // "\Kiv//a.txt" gives "Kiv" and "a.txt".
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      parts.emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

// The existing entry of dir whose name equals name ignoring case, if any.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& dir,
                                               const std::u16string& name) {
  std::error_code error;
  std::filesystem::path exact = dir / WideToMultiByte(name);
  // The exact spelling wins over entries that differ only in case, and saves listing the folder.
  // symlink_status does not follow links, so one with a missing target still counts as an entry.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) {
    return exact;
  }
  std::u16string wanted = platform::FoldCase(name);
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (platform::FoldCase(MultiByteToWide(entry)) == wanted) {
      return it->path();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> DeviceRoot() {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  return DeviceRootLocked(state);
}

bool IsDeviceRoot(const std::filesystem::path& root) {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  const std::optional<std::filesystem::path>& current = DeviceRootLocked(state);
  return current && current->native() == root.native();
}

void SetDeviceRoot(std::optional<std::filesystem::path> root) {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  // Passing nullopt lifts the override, and the next lookup reads KIV_DEVICE again.
  state.overridden = root.has_value();
  state.root = std::move(root);
}

void SetProcessIdentity(std::u16string modulePath, std::u16string commandLine) {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  state.identity = ProcessIdentity{std::move(modulePath), std::move(commandLine)};
}

ProcessIdentity CurrentProcessIdentity() {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.identity) {
    return *state.identity;
  }
  return ProcessIdentity{state.moduleFromEnv.Get("KIV_MODULE", FromUtf8),
                         state.commandLineFromEnv.Get("KIV_CMDLINE", FromUtf8)};
}

std::optional<std::filesystem::path> HostPath(std::u16string_view devicePath) {
  std::optional<std::filesystem::path> root = DeviceRoot();
  if (!root) {
    return std::nullopt;
  }
  std::filesystem::path host = *root / "fs";
  // Turns false at the first part not on disk; later parts are then appended as given. With only
  // fs/Kiv there, "\kiv\New\a.txt" becomes fs/Kiv/New/a.txt.
  bool existing = true;
  for (const std::u16string& part : SplitDevicePath(devicePath)) {
    if (part == u".") {
      continue;
    }
    // A ".." is refused even where it would stay inside fs, and a NUL would cut the name short
    // once it is passed as a C string.
    if (part == u".." || part.find(u'\0') != std::u16string::npos) {
      return std::nullopt;
    }
    // A link may stand for a file (a program); a folder reached through
    // one would lie outside the device.
    std::error_code error;
    // Tested before the next part is added, so it looks at the folder reached so far and not at
    // the last part. The fs folder itself may be a link.
    if (existing && std::filesystem::is_symlink(host, error) && host != *root / "fs") {
      return std::nullopt;
    }
    if (existing) {
      if (auto found = FindEntry(host, part)) {
        host = *found;
        continue;
      }
      existing = false;
    }
    host /= WideToMultiByte(part);
  }
  return host;
}

}  // namespace platform::emulated
