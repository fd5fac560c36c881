// The device's file system. Paths are device paths with backslashes; every
// component is matched case-insensitively, new components keep their case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file opened for mapping with read and write access, shared with other
// processes, mapped whole; a read-only file is mapped for reading. A
// zero-length or unreadable file cannot be mapped.
class MappedFile {
 public:
  static std::optional<MappedFile> Open(std::u16string_view path);
  // Whether Open would take the file, without mapping it.
  static bool CanOpen(std::u16string_view path);
  MappedFile(MappedFile&&) noexcept;
  MappedFile& operator=(MappedFile&&) noexcept;
  ~MappedFile();

  std::span<const uint8_t> View() const;

 private:
  MappedFile() = default;
  void Release();
  int m_fd = -1;
  uint8_t* m_view = nullptr;
  size_t m_size = 0;
};

enum class Overwrite { No, Yes };

// Writes the whole text (LF becomes CR LF, UTF-8) through a temporary file
// beside the target that is renamed over it: the old file or the new one,
// never a torn one. A read-only target is left as it is (false); a replaced
// one keeps its permissions. Temporary files of saves that were cut short
// are removed on the way.
bool SaveTextFile(std::u16string_view path, std::u16string_view text);

// Writes the whole text (as SaveTextFile does) over the file in place,
// creating it when missing, and returns once it is on the disk: for a small
// record that must be kept before what follows it, at the cost of one sync
// and no temporary file. The text goes in one write, so a kill leaves the
// old bytes or the new ones (where the old were longer, their tail after
// the new). A read-only file is left as it is (false).
bool WriteTextFileInPlace(std::u16string_view path, std::u16string_view text);

// Cuts the file to length zero, which reads as missing (see MappedFile);
// true also when there is no file.
bool EmptyFile(std::u16string_view path);

// Appends text as a text-mode stream opened with "at" would.
bool AppendTextFile(std::u16string_view path, std::u16string_view text);

// Reads the first line of a text file (without its line end), at most
// maxChars characters, as a text-mode stream opened with "rt" would.
std::optional<std::u16string> ReadFirstLine(std::u16string_view path, size_t maxChars);

// The whole file as bytes, for the few readers that do not map.
std::optional<std::vector<uint8_t>> ReadFileBytes(std::u16string_view path);
bool WriteFileBytes(std::u16string_view path, std::span<const uint8_t> bytes);

bool CreateDirectory(std::u16string_view path);
bool DeleteFile(std::u16string_view path);
bool MoveFile(std::u16string_view from, std::u16string_view to);
bool CopyFile(std::u16string_view from, std::u16string_view to, Overwrite overwrite);

// Serialises short read-change-save actions on one file between processes
// and threads, from construction to destruction; nests on one thread. It is
// advisory: readers and writers that do not take it are not held up.
class FileChangeLock {
 public:
  explicit FileChangeLock(std::u16string_view path);
  FileChangeLock(const FileChangeLock&) = delete;
  FileChangeLock& operator=(const FileChangeLock&) = delete;
  ~FileChangeLock();

  struct Held;  // the process's state of one file's lock

 private:
  Held* m_held = nullptr;
};

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;

struct FindData {
  std::u16string name;
  uint32_t attributes = 0;
  uint64_t size = 0;
};

// Entries of a folder whose names match a pattern with "*" and "?"
// (case-insensitive), e.g. "\Windows\*.wav".
std::vector<FindData> FindFiles(std::u16string_view pattern);

// Why a listing found nothing, with the device's error numbers.
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_NO_MORE_FILES = 18;

struct FolderListing {
  std::vector<FindData> entries;
  // 0 when something was found; ERROR_NO_MORE_FILES when the folder was
  // read and nothing matched; another error when it could not be read.
  uint32_t error = 0;
};
// FindFiles that tells an empty result apart from a failure.
FolderListing ListFiles(std::u16string_view pattern);

// Attributes of a path, or none when it does not exist. A file that cannot
// be written is read-only.
std::optional<uint32_t> GetFileAttributes(std::u16string_view path);

}  // namespace platform
