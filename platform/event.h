// Named events shared between processes and drivers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class EventReset { Auto, Manual };
enum class EventInitial { NonSignalled, Signalled };

// CreateEvent with a name (which opens the event when it already exists);
// CloseHandle on destruction.
class NamedEvent {
 public:
  static std::optional<NamedEvent> Create(std::u16string_view name, EventReset reset,
                                          EventInitial initial);
  NamedEvent(NamedEvent&& other) noexcept : m_name(std::move(other.m_name)), m_open(other.m_open) {
    other.m_open = false;
  }
  NamedEvent& operator=(NamedEvent&&) = delete;
  ~NamedEvent();

  // SetEvent.
  bool Set() const;

  const std::u16string& name() const { return m_name; }

 private:
  explicit NamedEvent(std::u16string name) : m_name(std::move(name)) {}
  std::u16string m_name;
  bool m_open = true;
};

}  // namespace platform
