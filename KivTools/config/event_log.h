// The event log "KivLog.txt": records are appended only when the log's first
// line held a "1" when the EventLog was created.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kiv {

class EventLog {
 public:
  EventLog();

  // Appends one record (it starts with its own "\n"); nothing when off.
  void Append(std::u16string_view record) const;

  bool enabled() const { return m_enabled; }
  const std::u16string& firstLine() const { return m_firstLine; }

 private:
  std::u16string m_path;
  std::u16string m_firstLine;
  bool m_enabled = false;
};

// Writes "LogMessages" in one change of the file that appends wait for.
enum class LogSwitch { Off, On };
void SetLogMessages(LogSwitch state);

// "%d-%d %d:%d:%d": day, month, hour, minute, second, not zero-padded.
std::u16string LogTimeStamp(const platform::SystemTime& time);

}  // namespace kiv
