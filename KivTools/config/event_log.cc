#include "KivTools/config/event_log.h"

#include <optional>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr size_t kFirstLineChars = 259;

}  // namespace

EventLog::EventLog() : m_path(EventLogPath()) {
  std::optional<std::u16string> line = platform::ReadFirstLine(m_path, kFirstLineChars);
  if (!line) {
    return;
  }
  m_firstLine = std::move(*line);
  m_enabled = m_firstLine.find(u'1') != std::u16string::npos;
}

void EventLog::Append(std::u16string_view record) const {
  if (m_enabled) {
    // A switch of the log rewrites the whole file: not in the midst of it.
    platform::FileChangeLock lock(m_path);
    platform::AppendTextFile(m_path, record);
  }
}

void SetLogMessages(LogSwitch state) {
  ConfigFile log;
  log.Open(EventLogPath(), ConfigFile::Access::Change);
  log.SetValue(keys::kLogMessages, state == LogSwitch::On ? u"1" : u"0");
  log.Save();
}

std::u16string LogTimeStamp(const platform::SystemTime& time) {
  return Format(u"%d-%d %d:%d:%d", {time.day, time.month, time.hour, time.minute, time.second});
}

}  // namespace kiv
