/*
 * Represents a named event by a count of its sets in the device's store. The key is built from the
 * name alone, so handles with one name share one count, which outlives them.
 */
#include "platform/event.h"

#include <string>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

constexpr const char* kService = "kernel";

std::string Quoted(std::u16string_view name) {
  return "\"" + WideToMultiByte(name) + "\"";
}

}  // namespace

// The reset mode and initial state are only journaled. An empty name is refused, but after its
// line is written.
std::optional<NamedEvent> NamedEvent::Create(std::u16string_view name, EventReset reset,
                                             EventInitial initial) {
  Journal(kService, "CreateEvent " + Quoted(name) +
                        (reset == EventReset::Auto ? " auto-reset" : " manual-reset") +
                        (initial == EventInitial::Signalled ? " signalled" : " non-signalled"));
  if (name.empty()) {
    return std::nullopt;
  }
  return NamedEvent(std::u16string(name));
}

NamedEvent::~NamedEvent() {
  if (m_open) {
    Journal(kService, "CloseHandle " + Quoted(m_name));
  }
}

bool NamedEvent::Set() const {
  Journal(kService, "SetEvent " + Quoted(m_name));
  const std::string sets = "state.event." + WideToMultiByte(m_name) + ".sets";
  // An event that was never set reads as 0, so its first set stores 1.
  bool set = emulated::WriteMetaNumber(sets, emulated::ReadMetaNumber(sets, 0) + 1);
  emulated::CommitBurst();  // whoever waits on it sees it now
  return set;
}

}  // namespace platform
