#include "platform/emulated/storage/device_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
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
  // ProgramName's answer and the module path it was made from.
  std::u16string namedModule;
  std::string programName;
  bool named = false;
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

std::atomic<int> g_hostPid{0};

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

const std::u16string& ModulePathLocked(RootState& state) {
  return state.identity ? state.identity->modulePath
                        : state.moduleFromEnv.Get("KIV_MODULE", FromUtf8);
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

// Host paths are built as plain strings: a filesystem::path parses itself
// again at every join, and a device path is resolved at every device call.
std::string Joined(const std::string& dir, std::string_view name) {
  std::string joined = dir;
  if (joined.empty() || joined.back() != '/') {
    joined += '/';
  }
  joined += name;
  return joined;
}

struct Entry {
  std::string host;
  bool link = false;
  std::optional<unsigned> type;  // where the exact name was looked at
};

// The existing entry of dir whose name equals name ignoring case, if any.
std::optional<Entry> FindEntry(const std::string& dir, const std::u16string& name) {
  std::string exact = Joined(dir, WideToMultiByte(name));
  struct stat info {};
  if (::lstat(exact.c_str(), &info) == 0) {
    return Entry{std::move(exact), S_ISLNK(info.st_mode), info.st_mode & S_IFMT};
  }
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
  if (!listing) {
    return std::nullopt;
  }
  std::u16string wanted = platform::FoldCase(name);
  while (const dirent* entry = ::readdir(listing.get())) {
    std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == ".." ||
        platform::FoldCase(MultiByteToWide(entryName)) != wanted) {
      continue;
    }
    std::string found = Joined(dir, entryName);
    bool link =
        entry->d_type == DT_LNK || (entry->d_type == DT_UNKNOWN &&
                                    ::lstat(found.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
    return Entry{std::move(found), link, std::nullopt};
  }
  return std::nullopt;
}

struct ResolvedFolder {
  std::string host;
  bool existing = true;  // false once a component is missing
};

// Resolves the folder one component at a time. None when the way passes a
// link: a link may stand for a file (a program), but a folder reached
// through one would lie outside the device.
std::optional<ResolvedFolder> ResolveFolder(const std::string& top,
                                            const std::vector<std::u16string>& parts) {
  ResolvedFolder folder{top};
  for (const std::u16string& part : parts) {
    if (!folder.existing) {
      folder.host = Joined(folder.host, WideToMultiByte(part));
    } else if (std::optional<Entry> found = FindEntry(folder.host, part)) {
      if (found->link) {
        return std::nullopt;
      }
      folder.host = std::move(found->host);
    } else {
      folder.existing = false;
      folder.host = Joined(folder.host, WideToMultiByte(part));
    }
  }
  return folder;
}

// Whether the host folder is still a folder reached through no link at
// all: one system call for the whole way.
bool IsPlainFolder(const std::string& host) {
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
  std::optional<ResolvedFolder> Resolve(const std::string& top,
                                        const std::vector<std::u16string>& parts) {
    if (parts.empty()) {
      return ResolvedFolder{top};
    }
    std::u16string key;
    for (const std::u16string& part : parts) {
      key += u'\\';
      key += part;
    }
    if (std::optional<std::string> cached = Find(top, key)) {
      return ResolvedFolder{std::move(*cached)};
    }
    std::optional<ResolvedFolder> folder = ResolveFolder(top, parts);
    if (folder && folder->existing && IsPlainFolder(folder->host)) {
      std::lock_guard lock(m_mutex);
      m_folders[key] = folder->host;
    }
    return folder;
  }

 private:
  std::optional<std::string> Find(const std::string& top, const std::u16string& key) {
    std::optional<std::string> host;
    {
      std::lock_guard lock(m_mutex);
      if (top != m_top) {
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
  std::string m_top;
  std::unordered_map<std::u16string, std::string> m_folders;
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
  return ProcessIdentity{ModulePathLocked(state),
                         state.commandLineFromEnv.Get("KIV_CMDLINE", FromUtf8)};
}

std::string ProgramName() {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  const std::u16string& module = ModulePathLocked(state);
  if (state.named && module == state.namedModule) {
    return state.programName;
  }
  size_t slash = module.rfind(u'\\');
  std::u16string_view name =
      std::u16string_view(module).substr(slash == std::u16string::npos ? 0 : slash + 1);
  if (!name.empty()) {
    state.programName = WideToMultiByte(name);
  } else {
    std::error_code error;
    state.programName = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
  }
  state.namedModule = module;
  state.named = true;
  return state.programName;
}

std::optional<std::filesystem::path> HostPath(std::u16string_view devicePath) {
  std::optional<HostEntry> entry = LookUpHostPath(devicePath);
  return entry ? std::optional(std::move(entry->path)) : std::nullopt;
}

std::optional<HostEntry> LookUpHostPath(std::u16string_view devicePath) {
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
  std::string top = Joined(root->native(), "fs");
  if (parts.empty()) {
    return HostEntry{top, std::nullopt};
  }
  std::u16string leaf = std::move(parts.back());
  parts.pop_back();
  std::optional<ResolvedFolder> folder = TheFolders().Resolve(top, parts);
  if (!folder) {
    return std::nullopt;
  }
  if (folder->existing) {
    if (std::optional<Entry> found = FindEntry(folder->host, leaf)) {
      return HostEntry{std::move(found->host), found->type};
    }
  }
  return HostEntry{Joined(folder->host, WideToMultiByte(leaf)), std::nullopt};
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
