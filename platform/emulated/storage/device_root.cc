#include "platform/emulated/storage/device_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unordered_map>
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
  template <typename Convert>
  const T& Get(const char* name, Convert convert) {
    const char* value = std::getenv(name);
    std::string_view raw = value == nullptr ? std::string_view() : std::string_view(value);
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
  if (value.empty()) {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

std::atomic<int> g_hostPid{0};

RootState& State() {
  static RootState state;
  return state;
}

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

struct ResolvedFolder {
  std::filesystem::path host;
  bool existing = true;  // false once a component is missing
};

// Resolves the folder one component at a time. None when the way passes a
// link: a link may stand for a file (a program), but a folder reached
// through one would lie outside the device.
std::optional<ResolvedFolder> ResolveFolder(const std::filesystem::path& top,
                                            const std::vector<std::u16string>& parts) {
  ResolvedFolder folder{top};
  for (const std::u16string& part : parts) {
    if (auto found = FindEntry(folder.host, part)) {
      folder.host = *found;
      std::error_code error;
      if (std::filesystem::is_symlink(folder.host, error)) {
        return std::nullopt;
      }
      continue;
    }
    folder.existing = false;
    folder.host /= WideToMultiByte(part);
  }
  return folder;
}

// Whether the host folder is still a folder reached through no link at
// all: one system call for the whole way.
bool IsPlainFolder(const std::filesystem::path& host) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd = ::syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how);
  if (fd < 0) {
    return false;
  }
  ::close(static_cast<int>(fd));
  return true;
}

// The host folders of device folders this process has resolved, by the
// device path as spelled. A cached folder is used only while the whole way
// to it is still made of folders, no link (checked at each use); a folder
// removed, renamed or swapped for a link fails the check and is resolved
// again from fs/. Where the check cannot be made (no openat2, or links on
// the way to the device itself) every path is resolved in full.
class FolderCache {
 public:
  std::optional<ResolvedFolder> Resolve(const std::filesystem::path& top,
                                        const std::vector<std::u16string>& parts) {
    if (parts.empty()) {
      return ResolvedFolder{top};
    }
    std::u16string key;
    for (const std::u16string& part : parts) {
      key += u'\\' + part;
    }
    if (std::optional<std::filesystem::path> cached = Find(top, key)) {
      return ResolvedFolder{*cached};
    }
    std::optional<ResolvedFolder> folder = ResolveFolder(top, parts);
    if (folder && folder->existing && IsPlainFolder(folder->host)) {
      std::lock_guard lock(m_mutex);
      m_folders[key] = folder->host;
    }
    return folder;
  }

 private:
  std::optional<std::filesystem::path> Find(const std::filesystem::path& top,
                                            const std::u16string& key) {
    std::optional<std::filesystem::path> host;
    {
      std::lock_guard lock(m_mutex);
      if (top.native() != m_top.native()) {
        m_folders.clear();
        m_top = top;
      }
      auto found = m_folders.find(key);
      if (found == m_folders.end()) {
        return std::nullopt;
      }
      host = found->second;
    }
    if (IsPlainFolder(*host)) {
      return host;
    }
    std::lock_guard lock(m_mutex);
    m_folders.erase(key);
    return std::nullopt;
  }

  std::mutex m_mutex;
  std::filesystem::path m_top;
  std::unordered_map<std::u16string, std::filesystem::path> m_folders;
};

FolderCache& TheFolders() {
  static FolderCache* folders = new FolderCache;  // used by threads at exit
  return *folders;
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
  std::vector<std::u16string> parts;
  for (std::u16string& part : SplitDevicePath(devicePath)) {
    if (part == u".." || part.find(u'\0') != std::u16string::npos) {
      return std::nullopt;
    }
    if (part != u".") {
      parts.push_back(std::move(part));
    }
  }
  std::filesystem::path top = *root / "fs";
  if (parts.empty()) {
    return top;
  }
  std::u16string leaf = std::move(parts.back());
  parts.pop_back();
  std::optional<ResolvedFolder> folder = TheFolders().Resolve(top, parts);
  if (!folder) {
    return std::nullopt;
  }
  if (folder->existing) {
    if (auto found = FindEntry(folder->host, leaf)) {
      return *found;
    }
  }
  return folder->host / WideToMultiByte(leaf);
}

int CurrentHostPid() {
  static const bool forgetInChild =
      ::pthread_atfork(nullptr, nullptr, [] { g_hostPid.store(0); }) == 0;
  (void)forgetInChild;
  int pid = g_hostPid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = static_cast<int>(::getpid());
    g_hostPid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

}  // namespace platform::emulated
