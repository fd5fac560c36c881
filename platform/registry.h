// The device registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Key paths
// match case-insensitively, with or without a leading backslash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal.h"

namespace platform {

enum class Hive { CurrentUser, LocalMachine };

enum class RegType : uint32_t { None = 0, Sz = 1, Binary = 3, Dword = 4 };

struct RegValue {
  RegType type = RegType::None;
  std::vector<uint8_t> data;  // REG_SZ: UTF-16LE with its terminating zero
};

class RegKey {
 public:
  // RegOpenKeyEx: fails when the key does not exist.
  static std::optional<RegKey> Open(Hive hive, std::u16string_view path);
  // RegCreateKeyEx: opens, creating the key and its parents when missing.
  static std::optional<RegKey> Create(Hive hive, std::u16string_view path);

  // RegQueryValueEx with a buffer of maxBytes: none when the value is
  // missing or larger than the buffer. An empty name is the default value.
  std::optional<RegValue> Query(std::u16string_view name, size_t maxBytes = 4096) const;
  std::optional<uint32_t> QueryDword(std::u16string_view name) const;
  // A REG_SZ value without its terminator; none when missing, of another
  // type or larger than maxBytes (terminator included).
  std::optional<std::u16string> QueryString(std::u16string_view name, size_t maxBytes = 4096) const;

  bool SetDword(std::u16string_view name, uint32_t value) const;
  bool SetString(std::u16string_view name, std::u16string_view value) const;
  // A secret (a password) is journaled as "***".
  bool SetString(std::u16string_view name, std::u16string_view value, Secret secret) const;
  bool SetBinary(std::u16string_view name, std::span<const uint8_t> value) const;
  bool DeleteValue(std::u16string_view name) const;

  uint32_t SubKeyCount() const;
  // RegEnumKeyEx: the name of subkey index (creation order), none past the
  // end or when longer than maxChars.
  std::optional<std::u16string> EnumSubKey(uint32_t index, size_t maxChars = 255) const;

  // RegEnumValue: value index (creation order) with its name; none past the
  // end.
  struct NamedValue {
    std::u16string name;
    RegValue value;
  };
  uint32_t ValueCount() const;
  std::optional<NamedValue> EnumValue(uint32_t index) const;

  Hive hive() const { return m_hive; }
  // The path as the caller gave it, for the journal.
  const std::u16string& path() const { return m_path; }

 private:
  RegKey(Hive hive, int64_t id, std::u16string path)
      : m_hive(hive), m_id(id), m_path(std::move(path)) {}
  bool Set(std::u16string_view name, RegType type, std::span<const uint8_t> data,
           Secret secret = Secret::No) const;

  Hive m_hive;
  int64_t m_id;
  std::u16string m_path;
};

// Convenience for the common one-shot reads and writes of the setters.
std::optional<uint32_t> RegReadDword(Hive hive, std::u16string_view key, std::u16string_view name);
bool RegWriteDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t value);
bool RegWriteString(Hive hive, std::u16string_view key, std::u16string_view name,
                    std::u16string_view value);

// Writes what the registry and the device's settings gained to storage.
// False when some change since the last flush could not be kept (the store
// is full): a change that looked made is lost.
bool RegFlushKey(Hive hive);

}  // namespace platform
