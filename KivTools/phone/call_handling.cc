#include "KivTools/phone/call_handling.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "KivTools/config/global_config.h"
#include "KivTools/modes/radio_settings.h"
#include "KivTools/switching/switching_core.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/create_process.h"
#include "platform/device_io.h"
#include "platform/display.h"
#include "platform/ril.h"
#include "platform/toolhelp.h"

namespace kiv {

namespace {

constexpr int kBluetoothOnCallMs = 5;
constexpr int kBluetoothOnCallWidcomm = 6;
constexpr int kScreenOffOnCall = 6;
// Comparing only the tail lets national and international forms match: "0612345678" and
// "+33612345678" both end in "345678".
constexpr size_t kComparedCharacters = 6;

// Bluetooth steps in flight; joined before the connection goes away so that
// none outlives the device it works on.
class StepThreads {
 public:
  void Launch(std::u16string state) {
    std::lock_guard lock(m_mutex);
    // Finished threads are joined at the next launch, so the list does not grow with every call.
    // The join hardly waits, because setting the flag is the last statement a step runs.
    m_threads.remove_if([](Step& step) {
      if (!*step.done) {
        return false;
      }
      step.thread.join();
      return true;
    });
    // The list entry and the thread share ownership of the flag, so it outlives whichever of them
    // goes first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([state = std::move(state), done] {
      SetBluetoothState(state);
      *done = true;
    });
    m_threads.push_back({std::move(thread), done});
  }
  void JoinAll() {
    std::list<Step> threads;
    {
      std::lock_guard lock(m_mutex);
      // Taking the list out under the lock and joining outside it keeps a concurrent Launch from
      // waiting for slow steps. Steps launched after the swap are not waited for.
      threads.swap(m_threads);
    }
    for (Step& step : threads) {
      step.thread.join();
    }
  }

 private:
  // Destroying a joinable std::thread ends the program, so an entry must be joined before it is
  // dropped.
  struct Step {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex m_mutex;
  std::list<Step> m_threads;
};

StepThreads& Steps() {
  static StepThreads* steps = new StepThreads;  // never destroyed: threads may end late
  return *steps;
}

enum class BluetoothStep { On, Off };

// Only the values 5 and 6 act during calls; others return without starting a thread. On sends "1"
// for 5 and "4" for 6, while Off sends "0" for both.
void StartBluetoothStep(const CallSettings& settings, BluetoothStep step) {
  const int value = settings.bluetoothValue;
  if (value != kBluetoothOnCallMs && value != kBluetoothOnCallWidcomm) {
    return;
  }
  if (step == BluetoothStep::Off) {
    Steps().Launch(u"0");
  } else {
    Steps().Launch(value == kBluetoothOnCallMs ? u"1" : u"4");
  }
}

// The match is a substring of the lower-cased name, and only the first matching process is ended.
void CloseFirstPhoneApplication() {
  for (const platform::ProcessEntry32& process : platform::CreateToolhelp32Snapshot()) {
    if (ToLower(process.exeFile).find(u"cprog") != std::u16string::npos) {
      platform::TerminateProcess(process.processId, 0);
      return;
    }
  }
}

void SetDisplayPower(platform::VideoPowerState state) {
  platform::ScreenDc screen;
  if (screen.QueryEscapeSupport(platform::SETPOWERMANAGEMENT)) {
    screen.SetPowerManagement(state);
  }
}

// OnConnect and OnDisconnect both send this same block, which carries no on or off value. If the
// device cannot be opened, the call goes on without it.
void SendSpeakerphoneMessage() {
  std::optional<platform::DeviceHandle> wave = platform::CreateFile(
      u"WAV1:", platform::GENERIC_READ | platform::GENERIC_WRITE, 0, platform::OPEN_EXISTING);
  if (!wave) {
    return;
  }
  // device id, message, user value, parameter 1, parameter 2
  const uint32_t block[5] = {0, 102, 0, 0, 0};
  uint8_t input[sizeof block];
  std::memcpy(input, block, sizeof block);
  uint8_t output[4] = {};
  platform::DeviceIoControl(*wave, 0x1D000C, input, output);
}

void WriteOnCall(std::u16string_view value) {
  WriteGlobalValue(keys::kOnCall, value);
}

// The handset routing set here is replaced by default audio devices in OnDisconnect when automatic
// pick-up is on.
void AnswerCall(RadioConnection& connection) {
  if (platform::RilHandle* handle = connection.handle()) {
    platform::RIL_Answer(*handle);
    platform::RilAudioDevices handset;
    handset.txDevice = platform::RIL_AUDIO_HANDSET;
    handset.rxDevice = platform::RIL_AUDIO_HANDSET;
    platform::RIL_SetAudioDevices(*handle, handset);
  }
}

void OnRing(RadioConnection& connection, const CallSettings& settings) {
  StartBluetoothStep(settings, BluetoothStep::On);
  // The phone application is closed on the ring, before the caller is known; OnCallerId starts it
  // again.
  if (settings.filterOn) {
    CloseFirstPhoneApplication();
  }
  int rings = connection.ringCount() + 1;
  connection.SetRingCount(rings);
  // Equality makes the pick-up happen on one chosen ring: with 3, rings 1 and 2 only count and the
  // third answers. A setting of 0 does not match, as the count is at least 1 here.
  if (settings.autoPickUp && rings == settings.ringsBeforePickUp) {
    AnswerCall(connection);
    connection.SetRingCount(0);
  }
}

void OnCallerId(RadioConnection& connection, const CallSettings& settings,
                std::span<const uint8_t> data) {
  if (DecideCall(settings, CallerNumber(data)) == FilterDecision::HangUp) {
    if (platform::RilHandle* handle = connection.handle()) {
      platform::RIL_Hangup(*handle);
    }
  }
  // Runs whether the caller was turned away or not, since OnRing may have closed the application.
  platform::CreateProcess(u"\\windows\\cprog.exe", u"-n", 0);
}

void OnConnect(RadioConnection& connection, const CallSettings& settings) {
  // A call answered by hand before the chosen ring leaves a count behind, which would make the
  // next call be picked up too early.
  connection.SetRingCount(0);
  connection.NoteCallConnected(CallProgress::Connected);
  if (settings.screenValue == kScreenOffOnCall) {
    SetDisplayPower(platform::VideoPowerState::Off);
  }
  if (settings.speakerphone) {
    SendSpeakerphoneMessage();
  }
  WriteOnCall(u"1");
}

void OnDisconnect(RadioConnection& connection, const CallSettings& settings) {
  if (settings.screenValue == kScreenOffOnCall) {
    SetDisplayPower(platform::VideoPowerState::On);
  }
  connection.SetRingCount(0);
  connection.NoteCallConnected(CallProgress::None);
  StartBluetoothStep(settings, BluetoothStep::Off);
  if (settings.speakerphone) {
    SendSpeakerphoneMessage();
  }
  ConfigFile global;
  global.Open(GlobalConfigPath(), ConfigFile::Access::Change);
  const bool connected = global.GetValue(keys::kOnCall) == u"1";
  const std::u16string mode = global.GetValue(keys::kDefaultMode);
  global.SetValue(keys::kOnCall, u"0");
  global.Save();
  global.Close();
  // A mode chosen during the call was only recorded: it is applied now,
  // whole, as the switch of the call's end.
  if (ReadSwitchRecord()) {
    CompleteRecordedSwitch();
  } else if (!connected) {
    ApplyModeFile(ModeFilePath(mode));
  }
  if (settings.autoPickUp) {
    if (platform::RilHandle* handle = connection.handle()) {
      platform::RIL_SetAudioDevices(*handle, platform::RilAudioDevices{});
    }
  }
}

bool HasDigit(std::u16string_view number) {
  return std::any_of(number.begin(), number.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::u16string CallerNumber(std::span<const uint8_t> data) {
  constexpr size_t kOffset =
      offsetof(platform::RilRemotePartyInfo, address) + offsetof(platform::RilAddress, address);
  // This one check covers every read in the loop below, as the address field lies inside the
  // block.
  if (data.size() < sizeof(platform::RilRemotePartyInfo)) {
    return {};
  }
  std::u16string number;
  // The field may be full with no terminating zero, so the loop also stops at its length. Copying
  // with memcpy avoids assuming that the bytes are aligned.
  for (size_t i = 0; i < platform::MAXLENGTH_ADDRESS; ++i) {
    char16_t c;
    std::memcpy(&c, data.data() + kOffset + i * sizeof c, sizeof c);
    if (c == 0) {
      break;
    }
    number.push_back(c);
  }
  return number;
}

FilterDecision DecideCall(const CallSettings& settings, std::u16string_view number) {
  // Withheld numbers ring before the list is searched. An empty string is found in every list, so
  // with kind 2 it would otherwise be refused.
  if (!settings.filterOn || number.empty()) {
    return FilterDecision::Ring;
  }
  // A caller the network names without a number ("Private") counts as unknown.
  if (settings.acceptUnknown && !HasDigit(number)) {
    return FilterDecision::Ring;
  }
  std::u16string_view compared = number.size() > kComparedCharacters
                                     ? number.substr(number.size() - kComparedCharacters)
                                     : number;
  // The search covers the whole list text, so a match may lie in the middle of a stored number:
  // "345678" is found in "0123456789/". Shorter numbers are compared whole.
  const bool listed = settings.numberList.find(compared) != std::u16string::npos;
  // Kind 1 refuses callers not on the list and kind 2 those on it; other kinds let the phone ring.
  if (settings.filterKind == 1 && !listed) {
    return FilterDecision::HangUp;
  }
  if (settings.filterKind == 2 && listed) {
    return FilterDecision::HangUp;
  }
  return FilterDecision::Ring;
}

void HandleRadioNotification(RadioConnection& connection, uint32_t code,
                             std::span<const uint8_t> data) {
  // Working on a copy means that settings loaded meanwhile take effect from the next notification,
  // not halfway through this one.
  const CallSettings settings = connection.GetCallSettings();
  switch (code) {
    case platform::RIL_NOTIFY_RING:
      OnRing(connection, settings);
      break;
    case platform::RIL_NOTIFY_CALLERID:
      OnCallerId(connection, settings, data);
      break;
    case platform::RIL_NOTIFY_CONNECT:
      OnConnect(connection, settings);
      break;
    case platform::RIL_NOTIFY_DISCONNECT:
      OnDisconnect(connection, settings);
      break;
    case platform::RIL_NOTIFY_DIAL:
      StartBluetoothStep(settings, BluetoothStep::Off);
      break;
    default:
      break;
  }
}

void WaitForBluetoothSteps() {
  Steps().JoinAll();
}

}  // namespace kiv
