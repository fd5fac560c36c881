// Access object for the tagged-text data files: entries "<key : value>", one
// per line, found by plain substring search over the whole text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace kiv {

class ConfigFile {
 public:
  enum class State { Empty, Mapped, Detached };
  // Change: a short read-change-save action, kept apart from those of
  // other processes on the same file until Save or Close.
  enum class Access { Read, Change };
  // What GetValue yields for a key that is absent.
  enum class Fallback { Empty, Key };

  ConfigFile() = default;
  ConfigFile(ConfigFile&&) noexcept = default;
  ConfigFile& operator=(ConfigFile&&) noexcept = default;

  // Maps the file and loads its text (zero bytes left out). A missing,
  // empty or unmappable file leaves the text empty and yields false.
  bool Open(std::u16string_view path, Access access = Access::Read);
  // Whether Open would take the file, without mapping or reading it.
  static bool CanOpen(std::u16string_view path);

  // fixedLength 0 reads up to the entry's ">"; n > 0 reads n characters
  // (fewer at the end of the text) and does not look for the ">".
  std::u16string GetValue(std::u16string_view key, Fallback fallback = Fallback::Empty,
                          size_t fixedLength = 0) const;

  // Replaces the first entry's value, or inserts a new entry above the first
  // insertion anchor of the text.
  void SetValue(std::u16string_view key, std::u16string_view value);

  void AppendText(std::u16string_view text);
  std::u16string CopyText() const { return m_text; }
  const std::u16string& Text() const { return m_text; }
  int CountNotifications() const;

  // The two edits the block operations make; positions are clamped to the text.
  void Insert(size_t position, std::u16string_view text);
  void Replace(size_t position, size_t count, std::u16string_view text);

  // Releases the mapping and writes the text back atomically; an empty text
  // writes nothing. True when the file was written.
  bool Save();
  // Releases the mapping without writing and empties the text.
  void Close();

  State state() const { return m_state; }
  const std::u16string& path() const { return m_path; }

 private:
  std::u16string m_path;
  std::unique_ptr<platform::FileChangeLock> m_lock;  // before the mapping: released last
  std::optional<platform::MappedFile> m_mapping;
  std::u16string m_text;
  State m_state = State::Empty;
};

// Text typed into a window as a value can hold it: "<" would begin an entry
// that a later read finds before the real one, ">" would end the value
// early; both are removed.
std::u16string WithoutEntryMarks(std::u16string_view typed);

}  // namespace kiv
