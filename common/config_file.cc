#include "common/config_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "common/text.h"
#include "platform/codepage.h"

namespace kiv {

namespace {

constexpr size_t npos = std::u16string::npos;

struct Anchor {
  std::u16string_view text;
  std::u16string_view line;
};

// Tried in this order; the first one present in the text wins.
constexpr std::array<Anchor, 4> kAnchors{{
    {u"\t<Notification", u"\t<%s : %s>\n"},
    {u"\t<SwitchMode", u"\t<%s : %s>\n"},
    {u"\t<NumbersList", u"\t<%s : %s>\n"},
    {u"Log File", u"<%s : %s>\n\n"},
}};

std::u16string Pattern(std::u16string_view key) {
  std::u16string pattern;
  pattern.reserve(key.size() + 3);
  pattern += u'<';
  pattern += key;
  pattern += u" :";
  return pattern;
}

// Where an entry's value starts and where its ">" lies.
struct Entry {
  size_t valueStart = 0;
  size_t close = npos;
};

// The first entry of key: its value starts two characters after the first
// colon at or after the match, whatever the character between them is.
std::optional<Entry> FindEntry(std::u16string_view text, std::u16string_view key) {
  size_t match = FindText(text, Pattern(key));
  if (match == npos) {
    return std::nullopt;
  }
  size_t colon = text.find(u':', match);
  return Entry{colon + 2, text.find(u'>', match)};
}

// A zero byte (a torn write, a copy from a phone) is read past: stopping
// there would lose every entry after it at the next save.
std::u16string TextOf(std::span<const uint8_t> bytes) {
  if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) == bytes.end()) {
    return platform::MultiByteToWide(bytes);
  }
  std::vector<uint8_t> kept;
  kept.reserve(bytes.size());
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(kept),
               [](uint8_t byte) { return byte != 0; });
  return platform::MultiByteToWide(kept);
}

}  // namespace

bool ConfigFile::Open(std::u16string_view path, Access access) {
  m_path = path;
  m_mapping.reset();
  m_lock.reset();
  m_text.clear();
  m_state = State::Empty;
  if (access == Access::Change) {
    m_lock = std::make_unique<platform::FileChangeLock>(path);
  }
  m_mapping = platform::MappedFile::Open(path);
  if (!m_mapping) {
    return false;
  }
  m_text = TextOf(m_mapping->View());
  m_state = State::Mapped;
  return true;
}

bool ConfigFile::CanOpen(std::u16string_view path) {
  return platform::MappedFile::CanOpen(path);
}

std::u16string ConfigFile::GetValue(std::u16string_view key, Fallback fallback,
                                    size_t fixedLength) const {
  std::u16string missing = fallback == Fallback::Key ? std::u16string(key) : std::u16string();
  std::optional<Entry> entry = FindEntry(m_text, key);
  if (!entry) {
    return missing;
  }
  if (fixedLength > 0) {
    // substr throws for a start beyond the end. The entry exists, so the result is empty even with
    // Fallback::Key.
    if (entry->valueStart >= m_text.size()) {
      return {};
    }
    return m_text.substr(entry->valueStart, fixedLength);
  }
  if (entry->close == npos) {
    return missing;
  }
  if (entry->close < entry->valueStart) {
    return {};
  }
  return m_text.substr(entry->valueStart, entry->close - entry->valueStart);
}

void ConfigFile::SetValue(std::u16string_view key, std::u16string_view value) {
  if (key.empty()) {
    return;
  }
  if (std::optional<Entry> entry = FindEntry(m_text, key)) {
    // No ">", or one right after the colon: the entry is left as it is.
    if (entry->close != npos && entry->close >= entry->valueStart) {
      m_text.replace(entry->valueStart, entry->close - entry->valueStart, value);
    }
    return;
  }
  for (const Anchor& anchor : kAnchors) {
    size_t at = m_text.find(anchor.text);
    if (at != npos) {
      m_text.insert(at, Format(anchor.line, {key, value}));
      return;
    }
  }
  // A text without anchors (hand-edited, or the cell file) keeps all it
  // holds: the new entry becomes its first line.
  m_text.insert(0, Format(m_text.empty() ? u"<%s : %s>\n\n" : u"<%s : %s>\n", {key, value}));
}

void ConfigFile::AppendText(std::u16string_view text) {
  m_text += text;
}

int ConfigFile::CountNotifications() const {
  constexpr std::u16string_view kTag = u"<Notification";
  int count = 0;
  for (size_t at = m_text.find(kTag); at != npos; at = m_text.find(kTag, at + kTag.size())) {
    ++count;
  }
  return count;
}

void ConfigFile::Insert(size_t position, std::u16string_view text) {
  // insert throws for a position beyond the end, hence the clamp.
  m_text.insert(std::min(position, m_text.size()), text);
}

void ConfigFile::Replace(size_t position, size_t count, std::u16string_view text) {
  position = std::min(position, m_text.size());
  m_text.replace(position, count, text);
}

bool ConfigFile::Save() {
  // The mapping is released before the write and the lock after it, so the lock covers the whole
  // write.
  m_mapping.reset();
  if (m_state == State::Mapped) {
    m_state = State::Detached;
  }
  if (m_text.empty()) {
    m_lock.reset();
    return false;
  }
  std::u16string withoutCr = m_text;
  // Loaded lines end in CR LF and inserted ones in a bare line feed; without the CRs both go to
  // the save in one form. m_text itself keeps its CRs.
  std::erase(withoutCr, u'\r');
  bool saved = platform::SaveTextFile(m_path, withoutCr);
  m_lock.reset();
  if (!saved) {
    return false;
  }
  m_state = State::Detached;
  return true;
}

void ConfigFile::Close() {
  m_mapping.reset();
  m_lock.reset();
  m_text.clear();
  m_state = State::Empty;
}

std::u16string WithoutEntryMarks(std::u16string_view typed) {
  std::u16string text(typed);
  std::erase_if(text, [](char16_t c) { return c == u'<' || c == u'>'; });
  return text;
}

}  // namespace kiv
