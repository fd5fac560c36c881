// The device under test as tests set it up and read it: the only place
// where program tests reach past the platform into the emulated device.
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/clock/run_at_time.h"
#include "platform/emulated/devices/widcomm_tray.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/file_lock.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/emulated/telephony/ril_client.h"
#include "platform/text.h"
#include "tests/support/test_device.h"

namespace kiv::test {

namespace emulated = platform::emulated;

namespace {

emulated::Repeat DeviceRepeat(Repeat repeat) {
  switch (repeat) {
    case Repeat::None:
      return emulated::Repeat::None;
    case Repeat::Daily:
      return emulated::Repeat::Daily;
    case Repeat::Weekly:
      return emulated::Repeat::Weekly;
  }
  return emulated::Repeat::None;
}

CallState TestCallState(emulated::CallState state) {
  switch (state) {
    case emulated::CallState::Idle:
      return CallState::Idle;
    case emulated::CallState::Incoming:
      return CallState::Incoming;
    case emulated::CallState::Dialing:
      return CallState::Dialing;
    case emulated::CallState::Connected:
      return CallState::Connected;
  }
  return CallState::Idle;
}

}  // namespace

std::filesystem::path TestDevice::CurrentRoot() {
  return emulated::DeviceRoot().value();
}

bool TestDevice::FreezeClock(const platform::SystemTime& time) {
  return emulated::SetClockFrozen(time);
}

platform::FileTime TestDevice::Now() {
  return emulated::DeviceNow();
}

std::string TestDevice::TimeText(platform::FileTime time) {
  return emulated::FormatDeviceTime(time);
}

std::optional<platform::SystemTime> TestDevice::ParseTime(std::string_view text) {
  return emulated::ParseDeviceTime(text);
}

std::vector<WakeUp> TestDevice::PendingWakeUps() {
  std::vector<WakeUp> pending;
  for (const emulated::RunAtTimeRequest& request : emulated::PendingRunAtTime()) {
    pending.push_back(WakeUp{request.path, request.time});
  }
  return pending;
}

// Takes the first match. The requests come earliest first, so a path with several gets the time of
// its next one.
std::string TestDevice::WakeUpTime(std::u16string_view path) {
  for (const WakeUp& wakeUp : PendingWakeUps()) {
    if (platform::EqualIgnoringCase(wakeUp.path, path)) {
      return TimeText(wakeUp.time);
    }
  }
  return "none";
}

std::optional<int64_t> TestDevice::AddAppointment(const Appointment& appointment) {
  emulated::Appointment stored;
  stored.subject = appointment.subject;
  stored.start = appointment.start;
  stored.end = appointment.end;
  stored.allDay = appointment.allDay;
  stored.busyStatus = appointment.busyStatus;
  stored.categories = appointment.categories;
  stored.repeat = DeviceRepeat(appointment.repeat);
  stored.repeatUntil = appointment.repeatUntil;
  return emulated::AddAppointment(stored);
}

bool TestDevice::DeleteAppointment(int64_t oid) {
  return emulated::DeleteAppointment(oid);
}

std::optional<int64_t> TestDevice::AddContact(const Contact& contact) {
  return emulated::AddContact(emulated::Contact{
      contact.firstName, contact.lastName, contact.homeNumber, contact.mobileNumber,
      contact.businessNumber, contact.home2Number, contact.carNumber});
}

// Puts a table with the single column x in place of the real one. The database still opens, but
// statements that name the former columns fail. False also when the database cannot be opened.
bool TestDevice::BreakCalendarStore() {
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  return db && db->Exec("DROP TABLE IF EXISTS appointment; CREATE TABLE appointment(x INTEGER);");
}

int TestDevice::CalendarRequests() {
  return emulated::CountCalendarRequests();
}

int TestDevice::ChangeLockWaiters(std::u16string_view path) {
  return platform::emulated::ChangeLockWaiters(path);
}

// Walks the path down from the hive, one reg_key row per part, then cuts the last row found from
// its parent. A part that is not found ends the walk with false before anything is changed.
bool TestDevice::RemoveRegistryKey(platform::Hive hive, std::u16string_view path) {
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  if (!db) {
    return false;
  }
  // The walk starts at the hive's own row: id 1 for CurrentUser, id 2 for any other hive.
  int64_t id = hive == platform::Hive::CurrentUser ? 1 : 2;
  size_t start = 0;
  while (start < path.size()) {
    // Without a further backslash find returns npos, the largest size_t, so min picks the end of
    // the path. For Software\Kiv the parts are 0 to 8 and 9 to 12; start then becomes 13, past the
    // size of 12, and the loop ends.
    size_t end = std::min(path.find(u'\\', start), path.size());
    // Empty parts, from a leading, doubled or trailing backslash, are skipped and leave id as it
    // is.
    if (end > start) {
      emulated::Statement find =
          db->Prepare("SELECT id FROM reg_key WHERE parent = ? AND lname = ?");
      // The part is case-folded before it is compared with lname, so the caller may write the path
      // in any case. Binding it as a parameter means a quote in a key name needs no escaping.
      find.Bind(1, id).Bind(
          2, platform::WideToMultiByte(platform::FoldCase(path.substr(start, end - start))));
      if (!find.Next()) {
        return false;
      }
      // The row found becomes the parent for the next part, so equal names under other keys do not
      // match.
      id = find.Int(0);
    }
    start = end + 1;
  }
  // A key without a parent is out of every hive, its subkeys with it.
  emulated::Statement detach = db->Prepare("UPDATE reg_key SET parent = NULL WHERE id = ?");
  detach.Bind(1, id);
  // Run alone would also succeed when no row matched; the count of changes shows that the key was
  // really detached.
  return detach.Run() && db->Changes() == 1;
}

std::optional<std::string> TestDevice::State(std::string_view name) {
  return emulated::ReadMeta(name);
}

int64_t TestDevice::StateNumber(std::string_view name, int64_t missing) {
  return emulated::ReadMetaNumber(name, missing);
}

bool TestDevice::SetState(std::string_view name, std::string_view value) {
  return emulated::WriteMeta(name, value);
}

bool TestDevice::SetSimPin(std::u16string_view pin) {
  return emulated::SetSimPin(pin);
}

bool TestDevice::IncomingCall(std::u16string_view number) {
  return emulated::InjectIncomingCall(number);
}

bool TestDevice::Ring() {
  return emulated::InjectRing();
}

bool TestDevice::ConnectCall() {
  return emulated::ConnectCall();
}

bool TestDevice::DisconnectCall() {
  return emulated::DisconnectCall();
}

bool TestDevice::Dial(std::u16string_view number) {
  return emulated::InjectDial(number);
}

bool TestDevice::SetServingCell(uint32_t lac, uint32_t cellId) {
  return emulated::SetServingCell(lac, cellId);
}

CallState TestDevice::CurrentCallState() {
  return TestCallState(emulated::CurrentCallState());
}

void TestDevice::DeliverRadio(const platform::RilHandle& handle) {
  if (platform::RilClient* client = handle.client()) {
    client->Flush();
  }
}

StartedProgram TestDevice::Start(std::u16string_view devicePath, std::u16string_view commandLine) {
  emulated::Launch launch = emulated::LaunchProgram(devicePath, commandLine);
  // Only a program that did start has a pid to register. After a failure the result still carries
  // the launch's error text for the test to check.
  if (launch) {
    emulated::RegisterDeviceProcess(launch.pid);
  }
  return StartedProgram{launch.pid, launch.error};
}

int TestDevice::WaitProgram(int pid) {
  return emulated::WaitProgram(pid);
}

void TestDevice::SetProcessModule(std::u16string_view modulePath) {
  // Replaces the identity set by the constructor. The destructor does not put it back, so it lasts
  // until the next call or the next TestDevice.
  emulated::SetProcessIdentity(std::u16string(modulePath), u"");
}

struct WidcommTray::Running {
  explicit Running(emulated::WidcommStart start) : tray(start) {}
  emulated::WidcommTray tray;
};

WidcommTray::WidcommTray(WidcommStart start)
    : m_running(std::make_unique<Running>(start == WidcommStart::Immediate
                                              ? emulated::WidcommStart::Immediate
                                              : emulated::WidcommStart::Never)) {}

WidcommTray::~WidcommTray() = default;

platform::Hwnd WidcommTray::window() const {
  return m_running->tray.window();
}

}  // namespace kiv::test
