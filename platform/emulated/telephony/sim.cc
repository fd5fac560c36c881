/*
 * Emulates unlocking a SIM against values kept on the device: a locked flag, the PIN and the
 * attempts left. An unlock needs an open handle and is journaled before its checks, so refused
 * tries show up too. Closing a handle clears its open flag, and the destructor closes one that is
 * still open.
 */
#include "platform/sim.h"

#include <algorithm>
#include <string>

#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/journal.h"

namespace platform {

namespace {

using emulated::ReadMeta;
using emulated::WriteMeta;

constexpr const char* kService = "sim";

bool WellFormedPin(std::u16string_view pin) {
  return pin.size() >= 4 && pin.size() <= 8 &&
         std::all_of(pin.begin(), pin.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// An empty PIN is written as a pair of quotes, so that both fields stay visible in the journal
// line.
std::u16string_view Shown(std::u16string_view secret) {
  return secret.empty() ? u"\"\"" : JournalValue(secret, Secret::Yes);
}

}  // namespace

SimHandle::~SimHandle() {
  if (m_open) {
    SimDeinitialize(*this);
  }
}

std::optional<SimHandle> SimInitialize(uint32_t flags) {
  Journal(kService, "SimInitialize " + std::to_string(flags));
  return SimHandle();
}

SimResult SimUnlockPhone(SimHandle& handle, std::u16string_view pin, std::u16string_view newPin) {
  Journal(kService,
          u"SimUnlockPhone " + std::u16string(Shown(pin)) + u" " + std::u16string(Shown(newPin)));
  if (!handle.m_open) {
    return SimResult::Failed;
  }
  // A malformed PIN is refused before the counter is touched and costs no attempt.
  if (!WellFormedPin(pin)) {
    return SimResult::BadParameter;
  }
  if (ReadMeta(emulated::kMetaSimLocked).value_or("0") != "1") {
    return SimResult::NotLocked;
  }
  int64_t attempts = emulated::ReadMetaNumber(emulated::kMetaSimAttempts, emulated::kSimAttempts);
  if (attempts <= 0) {
    return SimResult::Blocked;
  }
  if (!emulated::SecretMatches(pin, ReadMeta(emulated::kMetaSimPin).value_or(""))) {
    emulated::WriteMetaNumber(emulated::kMetaSimAttempts, attempts - 1);
    // The variable still holds the count from before this try: with 1 left, a wrong PIN stores 0
    // and reports Blocked at once; with 3 left, it stores 2.
    return attempts == 1 ? SimResult::Blocked : SimResult::IncorrectPassword;
  }
  emulated::WriteMetaNumber(emulated::kMetaSimAttempts, emulated::kSimAttempts);
  WriteMeta(emulated::kMetaSimLocked, "0");
  return SimResult::Ok;
}

SimResult SimDeinitialize(SimHandle& handle) {
  if (!handle.m_open) {
    return SimResult::Failed;
  }
  handle.m_open = false;
  Journal(kService, "SimDeinitialize");
  return SimResult::Ok;
}

}  // namespace platform
