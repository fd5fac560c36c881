#include "platform/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;
using emulated::HostPath;

namespace {

// One write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from what is done. An empty span succeeds without writing, and a result of 0 counts as failure
// so the loop cannot spin.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The span only borrows the text. Callers that pass a temporary keep the write in the same full
// expression, so the text outlives it.
std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Follows links; a path that cannot be looked up reads as false instead of throwing.
bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// On the device a read-only file cannot be opened for writing, whoever
// asks; here the owner's write bit stands for it, as root may write anyway.
bool IsWritable(const fs::path& path, const struct stat& info) {
  return (info.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
}

bool IsReadable(const fs::path& path, const struct stat& info) {
  return (info.st_mode & S_IRUSR) != 0 && ::access(path.c_str(), R_OK) == 0;
}

// Stands between the target's name and the writer's pid: process 812 saving a.txt writes
// a.txt.kivtmp812-0. Building, sweeping and hiding these files all depend on this form.
constexpr std::string_view kTempMark = ".kivtmp";

// Temporary files of target's saves whose writer has ended: a save cut
// short by a crash or a kill leaves one. Those of running writers stay.
void RemoveLeftoverTempFiles(const fs::path& target) {
  std::string prefix = target.filename().string() + std::string(kTempMark);
  std::error_code error;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) {
      continue;
    }
    int pid = std::atoi(name.c_str() + prefix.size());
    if (pid <= 0 || (pid != emulated::CurrentHostPid() && ::kill(pid, 0) != 0 && errno == ESRCH)) {
      leftovers.push_back(it->path());
    }
  }
  for (const fs::path& leftover : leftovers) {
    fs::remove(leftover, error);
  }
}

// The rename lives in the folder: synced, a power cut keeps the new file
// on file systems that do not order a rename after the file's data.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes the bytes to a fresh file beside the target, flushes it and renames
// it over the target, so readers see the old file or the new one; then
// syncs the folder.
bool ReplaceFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
  if (IsDirectory(target) || !IsDirectory(target.parent_path())) {
    return false;
  }
  mode_t mode = 0600;  // the device's files are its owner's alone
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (!IsWritable(target, info)) {
      return false;
    }
    mode = info.st_mode & 07777;
  }
  RemoveLeftoverTempFiles(target);
  static std::atomic<unsigned> counter{0};
  fs::path temp = target;
  temp += std::string(kTempMark) + std::to_string(emulated::CurrentHostPid()) + "-" +
          std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
    SyncFolder(target.parent_path());
    return true;
  }
  ::unlink(temp.c_str());
  return false;
}

// A link inside the device may stand for another of its files; a link that
// leads out of fs/ (the device's own program links among them) is no data.
std::optional<fs::path> LinkTarget(const fs::path& link) {
  std::optional<fs::path> root = emulated::DeviceRoot();
  std::error_code error;
  fs::path target = fs::canonical(link, error);
  if (!root || error) {
    return std::nullopt;
  }
  fs::path inside = fs::canonical(*root / "fs", error);
  if (error) {
    return std::nullopt;
  }
  auto [end, unused] = std::mismatch(inside.begin(), inside.end(), target.begin(), target.end());
  if (end != inside.end()) {
    return std::nullopt;
  }
  return target;
}

// Where a data file's bytes are: the path itself (a regular file, a folder
// or nothing yet), or where a link inside the device leads. None for a FIFO,
// a device, a socket or a link out of the device: the programs never open
// those as data, so none can hold them up or take their bytes.
std::optional<fs::path> DataTarget(const fs::path& host, std::optional<unsigned> type) {
  struct stat info {};
  if (type) {
    info.st_mode = static_cast<mode_t>(*type);
  } else if (::lstat(host.c_str(), &info) != 0) {
    return host;
  }
  if (S_ISLNK(info.st_mode)) {
    std::optional<fs::path> target = LinkTarget(host);
    if (!target || ::lstat(target->c_str(), &info) != 0) {
      return std::nullopt;
    }
    return S_ISREG(info.st_mode) ? target : std::nullopt;
  }
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    return host;
  }
  return std::nullopt;
}

std::optional<fs::path> DataPath(std::u16string_view path) {
  std::optional<emulated::HostEntry> host = emulated::LookUpHostPath(path);
  return host ? DataTarget(host->path, host->type) : std::nullopt;
}

std::optional<fs::path> DataPathToChange(std::u16string_view path) {
  emulated::CommitBurst();
  return DataPath(path);
}

// Opens a regular file only, and never waits in the open: what was swapped
// for a FIFO or a link since it was looked at is refused here.
int OpenRegularFile(const fs::path& path, int flags, mode_t mode = 0600) {
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    return -1;
  }
  // O_NONBLOCK stays: a regular file's reads and writes never wait anyway.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<std::vector<uint8_t>> ReadHostFile(const fs::path& path, size_t limit) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !IsReadable(path, info)) {
    return std::nullopt;
  }
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  bool ok = true;
  while (bytes.size() < limit) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return ok ? std::optional(std::move(bytes)) : std::nullopt;
}

// Compares characters exactly, so the caller folds the case of both sides first.
bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
  // Iterative wildcard match with backtracking to the last "*".
  size_t n = 0, m = 0, starMask = std::u16string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      // A "*" first stands for nothing; its place and the name position are kept for a retry.
      starMask = m++;
      starName = n;
    } else if (starMask != std::u16string_view::npos) {
      // On a mismatch the last "*" takes one character more. For "a.b.txt" against "*.txt",
      // starName moves to 1, 2 and 3, where ".txt" fits. Earlier stars need no retry, as their
      // shortest match leaves the most name for the rest.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  // The name is used up, so what is left of the mask may only be stars, each matching nothing.
  while (m < mask.size() && mask[m] == u'*') {
    ++m;
  }
  return m == mask.size();
}

// A file or folder about to change. What this process wrote to the device
// is committed first: whoever sees the change sees that too.
std::optional<fs::path> PathToChange(std::u16string_view path) {
  emulated::CommitBurst();
  return HostPath(path);
}

}  // namespace

namespace {

// The open file a mapping takes: a readable regular file of the device, not
// empty (a file of length zero counts as missing); -1 for none.
int OpenForMapping(std::u16string_view path, bool& writable, size_t& size) {
  std::optional<fs::path> host = DataPath(path);
  if (!host) {
    return -1;
  }
  // Opened for writing where the host allows it, and then taken as
  // writable only with the owner's write bit (see IsWritable).
  int fd = OpenRegularFile(*host, O_RDWR);
  bool opened = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
    fd = OpenRegularFile(*host, O_RDONLY);
  }
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || (info.st_mode & S_IRUSR) == 0 || info.st_size == 0)) {
    ::close(fd);
    return -1;
  }
  writable = opened && (info.st_mode & S_IWUSR) != 0;
  size = static_cast<size_t>(info.st_size);
  return fd;
}

}  // namespace

std::optional<MappedFile> MappedFile::Open(std::u16string_view path) {
  bool writable = false;
  MappedFile file;
  file.m_fd = OpenForMapping(path, writable, file.m_size);
  if (file.m_fd < 0) {
    return std::nullopt;
  }
  int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = ::mmap(nullptr, file.m_size, protection, MAP_SHARED, file.m_fd, 0);
  if (view == MAP_FAILED) {
    return std::nullopt;
  }
  file.m_view = static_cast<uint8_t*>(view);
  return file;
}

bool MappedFile::CanOpen(std::u16string_view path) {
  bool writable = false;
  size_t size = 0;
  int fd = OpenForMapping(path, writable, size);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

// The assignment calls Release on this new object first, so the members' initial values must mean
// that nothing is held.
MappedFile::MappedFile(MappedFile&& other) noexcept {
  *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    // The source is left empty, so its destructor does not unmap or close what now belongs here.
    m_fd = std::exchange(other.m_fd, -1);
    m_view = std::exchange(other.m_view, nullptr);
    m_size = std::exchange(other.m_size, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  Release();
}

// May run repeatedly: each resource is marked as gone once freed. The size is cleared last because
// munmap needs it.
void MappedFile::Release() {
  if (m_view != nullptr) {
    ::munmap(m_view, m_size);
    m_view = nullptr;
  }
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_size = 0;
}

// Valid only while the mapping is held. A move hands the same address to the new owner, while
// assigning over this object unmaps it.
std::span<const uint8_t> MappedFile::View() const {
  return {m_view, m_size};
}

namespace {

// A data file opened to be written, unless it is read-only; -1 for none.
// `existed` tells whether it was there before.
int OpenToWrite(const fs::path& host, int flags, bool& existed) {
  struct stat info {};
  existed = ::stat(host.c_str(), &info) == 0;
  if (existed && !IsWritable(host, info)) {
    return -1;
  }
  return OpenRegularFile(host, flags);
}

}  // namespace

bool SaveTextFile(std::u16string_view path, std::u16string_view text) {
  std::optional<fs::path> host = DataPathToChange(path);
  return host && ReplaceFileAtomically(*host, AsBytes(ToDiskText(text)));
}

bool AppendTextFile(std::u16string_view path, std::u16string_view text) {
  std::optional<fs::path> host = DataPathToChange(path);
  if (!host) {
    return false;
  }
  bool existed = false;
  int fd = OpenToWrite(*host, O_WRONLY | O_CREAT | O_APPEND, existed);
  if (fd < 0) {
    return false;
  }
  bool ok = WriteAll(fd, AsBytes(ToDiskText(text)));
  return (::close(fd) == 0) && ok;
}

bool WriteTextFileInPlace(std::u16string_view path, std::u16string_view text) {
  std::optional<fs::path> host = DataPathToChange(path);
  if (!host) {
    return false;
  }
  bool existed = false;
  int fd = OpenToWrite(*host, O_WRONLY | O_CREAT, existed);
  if (fd < 0) {
    return false;
  }
  const std::string bytes = ToDiskText(text);
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
            ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fdatasync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && !existed) {
    SyncFolder(host->parent_path());  // the new name is kept too
  }
  return ok;
}

bool EmptyFile(std::u16string_view path) {
  std::optional<fs::path> host = DataPathToChange(path);
  if (!host) {
    return false;
  }
  bool existed = false;
  int fd = OpenToWrite(*host, O_WRONLY, existed);
  if (fd < 0) {
    return !existed;  // nothing there: nothing to empty
  }
  bool ok = ::ftruncate(fd, 0) == 0;
  return (::close(fd) == 0) && ok;
}

std::optional<std::u16string> ReadFirstLine(std::u16string_view path, size_t maxChars) {
  std::optional<fs::path> host = DataPath(path);
  if (!host) {
    return std::nullopt;
  }
  // A character takes at most four bytes; the line end needs no more.
  std::optional<std::vector<uint8_t>> bytes = ReadHostFile(*host, maxChars * 4 + 2);
  if (!bytes) {
    return std::nullopt;
  }
  auto end = std::find(bytes->begin(), bytes->end(), uint8_t{'\n'});
  std::u16string line = MultiByteToWide(std::span<const uint8_t>(bytes->begin(), end));
  if (!line.empty() && line.back() == u'\r') {
    line.pop_back();
  }
  if (line.size() > maxChars) {
    line.resize(maxChars);
  }
  return line;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(std::u16string_view path) {
  std::optional<fs::path> host = DataPath(path);
  if (!host) {
    return std::nullopt;
  }
  return ReadHostFile(*host, SIZE_MAX);
}

bool WriteFileBytes(std::u16string_view path, std::span<const uint8_t> bytes) {
  std::optional<fs::path> host = DataPathToChange(path);
  return host && ReplaceFileAtomically(*host, bytes);
}

bool CreateDirectory(std::u16string_view path) {
  std::optional<fs::path> host = PathToChange(path);
  // Makes one level only, and fails when the parent is missing or the name is already taken.
  return host && ::mkdir(host->c_str(), 0700) == 0;
}

bool DeleteFile(std::u16string_view path) {
  std::optional<fs::path> host = PathToChange(path);
  return host && !IsDirectory(*host) && ::unlink(host->c_str()) == 0;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  std::optional<fs::path> source = HostPath(from);
  std::optional<fs::path> target = PathToChange(to);
  // rename would silently replace an existing target file, so a taken name is refused first.
  if (!source || !target || !Exists(*source) || Exists(*target)) {
    return false;
  }
  return ::rename(source->c_str(), target->c_str()) == 0;
}

bool CopyFile(std::u16string_view from, std::u16string_view to, Overwrite overwrite) {
  std::optional<fs::path> source = DataPath(from);
  std::optional<fs::path> target = DataPathToChange(to);
  if (!source || !target || IsDirectory(*source)) {
    return false;
  }
  if (overwrite == Overwrite::No && Exists(*target)) {
    return false;
  }
  std::optional<std::vector<uint8_t>> bytes = ReadHostFile(*source, SIZE_MAX);
  return bytes && ReplaceFileAtomically(*target, *bytes);
}

std::vector<FindData> FindFiles(std::u16string_view pattern) {
  return ListFiles(pattern).entries;
}

FolderListing ListFiles(std::u16string_view pattern) {
  // "\Kiv\*.txt" splits into folder "\Kiv" and mask "*.txt"; a pattern without a backslash
  // searches the top folder of fs.
  size_t slash = pattern.rfind(u'\\');
  std::u16string_view folder = slash == std::u16string_view::npos ? u"" : pattern.substr(0, slash);
  std::u16string mask =
      platform::FoldCase(pattern.substr(slash == std::u16string_view::npos ? 0 : slash + 1));
  if (mask == u"*.*") {
    mask.resize(1);  // "*.*" also matches names without a dot
  }
  FolderListing listing;
  std::optional<fs::path> host = HostPath(folder);
  if (!host || !IsDirectory(*host)) {
    listing.error = ERROR_PATH_NOT_FOUND;
    return listing;
  }
  std::error_code error;
  for (fs::directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
    std::u16string name = MultiByteToWide(it->path().filename().string());
    // Only the compared name is folded; the entry keeps the case it has on disk.
    if (name.find(MultiByteToWide(kTempMark)) != std::u16string::npos ||
        !MatchesMask(platform::FoldCase(name), mask)) {
      continue;
    }
    FindData data{name, kFileAttributeNormal, 0};
    if (it->is_directory(error)) {
      data.attributes = kFileAttributeDirectory;
    } else {
      data.size = it->file_size(error);
    }
    // An entry may vanish or be a broken link while it is being examined. Without this reset, its
    // error would end the whole walk.
    error.clear();
    listing.entries.push_back(std::move(data));
  }
  // Directory order is arbitrary. Sorting by code unit makes it repeatable, with "B" ahead of "a".
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const FindData& a, const FindData& b) { return a.name < b.name; });
  if (listing.entries.empty()) {
    // An error is reported only when nothing was found. A walk that ended cleanly means no name
    // matched; otherwise the folder either vanished after the check above or could not be read.
    bool gone =
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    listing.error = !error ? ERROR_NO_MORE_FILES
                    : gone ? ERROR_PATH_NOT_FOUND
                           : ERROR_ACCESS_DENIED;
  }
  return listing;
}

std::optional<uint32_t> GetFileAttributes(std::u16string_view path) {
  std::optional<fs::path> host = HostPath(path);
  if (!host || !Exists(*host)) {
    return std::nullopt;
  }
  if (IsDirectory(*host)) {
    return kFileAttributeDirectory;
  }
  struct stat info {};
  // The same test by which saves and appends refuse a file, so one reported as read-only is also
  // one they will not write.
  bool writable = ::stat(host->c_str(), &info) == 0 && IsWritable(*host, info);
  return writable ? kFileAttributeNormal : kFileAttributeReadOnly;
}

}  // namespace platform
