// The background window's connection to the phone radio: the calls of the
// current mode are handled from its notifications, and every start asks the
// radio for the serving cell.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ril.h"

namespace kiv {

// How incoming calls are handled, as a mode file sets it.
struct CallSettings {
  bool autoPickUp = false;
  int ringsBeforePickUp = 0;
  int bluetoothValue = 0;
  int screenValue = 1;  // 6: the display is off during calls
  bool speakerphone = false;
  bool filterOn = false;
  int filterKind = 1;  // 1: only listed callers, 2: all but listed callers
  bool acceptUnknown = false;
  std::u16string numberList;
};

enum class CellReporting { Off, On };
// Whether the connection has seen a call connect that has not ended.
enum class CallProgress { None, Connected };

// Receives the serving cell (location area code, cell id) that the radio
// reports after each start.
using CellAnswerHandler = std::function<void(uint32_t lac, uint32_t cellId)>;
// The process-wide receiver of cell answers; none drops them.
void SetCellAnswerHandler(CellAnswerHandler handler);

class RadioConnection {
 public:
  // With cleared call settings.
  RadioConnection();
  RadioConnection(const RadioConnection&) = delete;
  RadioConnection& operator=(const RadioConnection&) = delete;
  ~RadioConnection();

  // Opens the radio and sends the cell query; failures are ignored. Then
  // asks the radio for the calls in progress and sets "OnCall" from its
  // answer: "1" during a connected call, and an "OnCall" left behind by a
  // process that ended during a call is cleared.
  void Start();
  void Stop();
  // True when the radio accepted the command.
  bool SetCellReporting(CellReporting reporting);

  // The call settings of mode n (its mode file and its number list file).
  void LoadCallSettings(int mode);

  // Copies, safe against a concurrent load on another thread.
  CallSettings GetCallSettings() const;
  void SetCallSettings(CallSettings settings);

  void NoteCallConnected(CallProgress progress) { m_callProgress = progress; }

  int ringCount() const { return m_ringCount; }
  void SetRingCount(int count) { m_ringCount = count; }
  // The open radio handle; null while stopped.
  platform::RilHandle* handle() { return m_handle ? &*m_handle : nullptr; }

 private:
  void OnResult(uint32_t code, platform::RilHResult command, std::span<const uint8_t> data);

  mutable std::mutex m_settingsMutex;
  CallSettings m_settings;
  std::atomic<int> m_ringCount{0};
  // Held while the cell query is sent and its id stored: the radio thread
  // may answer before the call returns.
  std::mutex m_cellQueryMutex;
  platform::RilHResult m_pendingCellQuery = 0;
  platform::RilHResult m_pendingCallList = 0;
  std::atomic<CallProgress> m_callProgress{CallProgress::None};
  std::optional<platform::RilHandle> m_handle;
};

}  // namespace kiv
