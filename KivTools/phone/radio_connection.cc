/*
 * Opens the radio and splits what it reports: notifications go to HandleRadioNotification, and
 * command results to OnResult. Start sends two queries, and OnResult recognises their answers by
 * command id: the serving cell goes to the handler set with SetCellAnswerHandler, and the call
 * list corrects OnCall in the global configuration. Call settings are loaded from a mode file and
 * handed out as copies under a mutex, so they can be replaced while the radio is running.
 */
#include "KivTools/phone/radio_connection.h"

#include <cstring>

#include "KivTools/phone/call_handling.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"

namespace kiv {

namespace {

constexpr uint32_t kPort = 1;
constexpr uint32_t kNotificationClasses = 0x80FF0000;
constexpr uint32_t kCustomValue = 0x55AA55AA;
constexpr uint32_t kCellReportingOn = 26;
constexpr uint32_t kCellReportingOff = 27;

struct CellHandlerSlot {
  std::mutex mutex;
  CellAnswerHandler handler;
};

CellHandlerSlot& CellSlot() {
  static CellHandlerSlot* slot = new CellHandlerSlot;  // never destroyed: radio threads use it
  return *slot;
}

// Where the serving cell arrives: handed to the cell check once one is set.
void DeliverCellAnswer(uint32_t lac, uint32_t cellId) {
  // The handler is copied under the lock and called outside it, so it may itself set another
  // handler without a deadlock. A call already begun can still be running after the handler is
  // replaced.
  CellAnswerHandler handler;
  {
    std::lock_guard lock(CellSlot().mutex);
    handler = CellSlot().handler;
  }
  if (handler) {
    handler(lac, cellId);
  }
}

// "OnCall" as the radio's list of calls has it: a call that is connected
// (or held) holds every mode back.
void WriteOnCallFromRadio(bool connected) {
  const std::u16string_view value = connected ? u"1" : u"0";
  ConfigFile global;
  // Saves only on a real change. Without a connected call only a stored "1" is reset; a missing
  // value is left missing.
  if (global.Open(GlobalConfigPath(), ConfigFile::Access::Change) &&
      global.GetValue(keys::kOnCall) != value &&
      (connected || global.GetValue(keys::kOnCall) == u"1")) {
    global.SetValue(keys::kOnCall, value);
    global.Save();
  }
}

bool HasConnectedCall(std::span<const uint8_t> data) {
  // Adding on the left avoids an unsigned wrap-around when the data is shorter than one entry. An
  // incomplete entry at the end is ignored.
  for (size_t at = 0; at + sizeof(platform::RilCallInfo) <= data.size();
       at += sizeof(platform::RilCallInfo)) {
    platform::RilCallInfo call;
    std::memcpy(&call, data.data() + at, sizeof call);
    // The status counts only if the entry's flags say that it was filled in.
    if ((call.params & platform::RIL_PARAM_CI_STATUS) != 0 &&
        (call.status == platform::RIL_CALLSTAT_ACTIVE ||
         call.status == platform::RIL_CALLSTAT_ONHOLD)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void SetCellAnswerHandler(CellAnswerHandler handler) {
  std::lock_guard lock(CellSlot().mutex);
  CellSlot().handler = std::move(handler);
}

RadioConnection::RadioConnection() = default;

// The radio callbacks hold a pointer to this object, so the radio is shut down before the members
// go.
RadioConnection::~RadioConnection() {
  Stop();
}

void RadioConnection::Start() {
  // Makes a second Start a restart. The call progress is deliberately not touched below, so a call
  // already noted stays known.
  Stop();
  m_ringCount = 0;
  m_handle = platform::RIL_Initialize(
      kPort,
      [this](uint32_t code, platform::RilHResult command, std::span<const uint8_t> data, uint32_t) {
        OnResult(code, command, data);
      },
      [this](uint32_t code, std::span<const uint8_t> data, uint32_t) {
        HandleRadioNotification(*this, code, data);
      },
      kNotificationClasses, kCustomValue);
  if (!m_handle) {
    // Without a radio no call can be in progress.
    if (m_callProgress == CallProgress::None) {
      WriteOnCallFromRadio(false);
    }
    return;
  }
  // Held until both command ids are stored. An answer that arrives at once waits for this lock in
  // OnResult; otherwise it could be compared with an old id and dropped.
  std::lock_guard lock(m_cellQueryMutex);
  m_pendingCellQuery = platform::RIL_GetCellTowerInfo(*m_handle);
  // A connection that starts during a call (the background program started
  // again, the watchers switched off and on) learns of it from the radio.
  m_pendingCallList = platform::RIL_GetCallList(*m_handle);
}

void RadioConnection::Stop() {
  if (m_handle) {
    platform::RIL_Deinitialize(*m_handle);
    m_handle.reset();
  }
  // Comes after the radio is closed, so that steps launched by its last notifications are joined
  // too. It runs even when there was no handle.
  WaitForBluetoothSteps();
}

bool RadioConnection::SetCellReporting(CellReporting reporting) {
  if (!m_handle) {
    return false;
  }
  const uint32_t number = reporting == CellReporting::On ? kCellReportingOn : kCellReportingOff;
  uint8_t block[sizeof number];
  std::memcpy(block, &number, sizeof number);
  // Reports only whether the command was accepted; a negative result means failure. Its later
  // answer is not waited for.
  return platform::RIL_DevSpecific(*m_handle, block) >= 0;
}

void RadioConnection::OnResult(uint32_t code, platform::RilHResult command,
                               std::span<const uint8_t> data) {
  bool callList = false;
  {
    std::lock_guard lock(m_cellQueryMutex);
    // The id 0 is excluded, so a call list query that yielded no id does not match a result.
    callList = command == m_pendingCallList && command != 0;
    if (!callList && command != m_pendingCellQuery) {
      return;
    }
  }
  if (callList) {
    if (code == platform::RIL_RESULT_OK) {
      if (HasConnectedCall(data)) {
        m_callProgress = CallProgress::Connected;
      }
      // A call noted earlier keeps the flag at "1" even if this list shows none connected; the
      // flag is then cleared by the disconnect.
      WriteOnCallFromRadio(m_callProgress == CallProgress::Connected);
    }
    return;
  }
  // The size is checked before the copy, so a short answer is dropped rather than read past its
  // end.
  if (code != platform::RIL_RESULT_OK || data.size() < sizeof(platform::RilCellTowerInfo)) {
    return;
  }
  platform::RilCellTowerInfo info;
  std::memcpy(&info, data.data(), sizeof info);
  DeliverCellAnswer(info.locationAreaCode, info.cellId);
}

void RadioConnection::LoadCallSettings(int mode) {
  CallSettings settings;
  ConfigFile modeFile;
  modeFile.Open(ModeFilePath(mode));
  const std::u16string autoPickUp = modeFile.GetValue(u"AutoPickUp");
  // Any value other than empty or "0" turns pick-up on, so "2" does as well, whereas the filter
  // needs exactly "1".
  settings.autoPickUp = !autoPickUp.empty() && autoPickUp != u"0";
  settings.ringsBeforePickUp = ReadsAs(modeFile.GetValue(u"NbRingPickUp"));
  settings.bluetoothValue = ReadsAs(modeFile.GetValue(u"BT State"));
  settings.screenValue = ReadsAs(modeFile.GetValue(u"ScreenState"));
  settings.speakerphone = ReadsAs(modeFile.GetValue(u"SpeakerPhone")) != 0;
  settings.filterOn = modeFile.GetValue(u"EnableTransfer") == u"1";
  settings.acceptUnknown = modeFile.GetValue(u"AcceptUnknownCall") == u"1";
  // The list is read only for an active filter. A missing list file leaves the number list empty,
  // which kind 1 treats as nobody accepted.
  if (settings.filterOn) {
    settings.filterKind = ReadsAs(modeFile.GetValue(u"BlockAcceptCall"));
    ConfigFile list;
    list.Open(CallFilterListPath(mode));
    settings.numberList = list.GetValue(u"ConvertedNumbersList");
  }
  // Stored in one step at the end, so the radio thread gets either the old settings or the new
  // ones, not a mixture.
  SetCallSettings(std::move(settings));
}

CallSettings RadioConnection::GetCallSettings() const {
  std::lock_guard lock(m_settingsMutex);
  return m_settings;
}

void RadioConnection::SetCallSettings(CallSettings settings) {
  std::lock_guard lock(m_settingsMutex);
  m_settings = std::move(settings);
}

}  // namespace kiv
