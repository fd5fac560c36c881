// A fresh emulated device per test, in a temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/ril.h"
#include "platform/window.h"

namespace kiv::test {

// What tests put in and read out of the device under test: the fixtures'
// own types, which the device's are converted to and from.

enum class Repeat { None, Daily, Weekly };

// An appointment of the device's calendar.
struct Appointment {
  std::u16string subject;
  platform::FileTime start = 0;  // local device time
  platform::FileTime end = 0;
  bool allDay = false;
  int busyStatus = 2;         // 0 free, 1 tentative, 2 busy, 3 out of office
  std::u16string categories;  // "Work, Personal"
  Repeat repeat = Repeat::None;
  platform::FileTime repeatUntil = 0;  // the last day an occurrence may start on
};

// A contact of the device's address book.
struct Contact {
  std::u16string firstName;
  std::u16string lastName;
  std::u16string homeNumber;
  std::u16string mobileNumber;
  std::u16string businessNumber;
  std::u16string home2Number;
  std::u16string carNumber;
};

// The call the radio network has with the device.
enum class CallState { Idle, Incoming, Dialing, Connected };

// How the Widcomm stack answers a command to come up.
enum class WidcommStart { Immediate, Never };

// The Widcomm stack's tray window, on a thread of its own while it lives.
class WidcommTray {
 public:
  explicit WidcommTray(WidcommStart start = WidcommStart::Immediate);
  WidcommTray(const WidcommTray&) = delete;
  WidcommTray& operator=(const WidcommTray&) = delete;
  // Closes the window and ends its thread.
  ~WidcommTray();

  platform::Hwnd window() const;

 private:
  struct Running;
  std::unique_ptr<Running> m_running;
};

// A pending run-at-time request.
struct WakeUp {
  std::u16string path;
  platform::FileTime time = 0;  // local device time
};

// A device program started by the test.
struct StartedProgram {
  int pid = -1;  // host process id, -1 when nothing was started
  std::string error;
};

// What a host program printed and how it ended.
struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A fresh folder under the temporary folder, removed with its contents by
// the destructor.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "kivtest");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Builds a device from a profile and makes it this process's device, with
// the identity of \Program Files\Kivanta\KivTools.exe. The destructor
// removes it. Throws std::runtime_error when the device cannot be built.
class TestDevice {
 public:
  explicit TestDevice(std::string_view profile = "standard");
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;
  ~TestDevice();

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path HostPath(std::u16string_view devicePath) const;

  // Journal lines ("CALL ARGS", without sequence, time and process) after
  // sinceSeq.
  std::vector<std::string> JournalLines(int64_t sinceSeq = 0) const;
  int64_t LastJournalSeq() const;
  // The journal lines since the previous call (since the device was built
  // on the first one).
  std::vector<std::string> NewJournalLines();

  // The device under test, set up and read as a test needs it; each acts on
  // this process's device.

  // The folder of this process's device; throws without one.
  static std::filesystem::path CurrentRoot();

  // Stops the device clock at a local time; false without a device.
  static bool FreezeClock(const platform::SystemTime& time);
  static platform::FileTime Now();
  // "YYYY-MM-DD hh:mm:ss" of a local device time, and back.
  static std::string TimeText(platform::FileTime time);
  static std::optional<platform::SystemTime> ParseTime(std::string_view text);

  // Run-at-time requests, earliest first; the time text of a path's request
  // ("none" when it has none; the path matched ignoring case).
  static std::vector<WakeUp> PendingWakeUps();
  static std::string WakeUpTime(std::u16string_view path);

  // The calendar and contacts store; the oid of what was added.
  static std::optional<int64_t> AddAppointment(const Appointment& appointment);
  static bool DeleteAppointment(int64_t oid);
  static std::optional<int64_t> AddContact(const Contact& contact);
  // The store as a device whose database is damaged leaves it.
  static bool BreakCalendarStore();
  // Programs that asked to hear of calendar changes.
  static int CalendarRequests();

  // Threads of this process waiting for a file's change lock.
  static int ChangeLockWaiters(std::u16string_view path);

  // Takes a key and its subkeys out of the registry (programs have no way
  // to), as on a device whose maker left it out; false when it was missing.
  static bool RemoveRegistryKey(platform::Hive hive, std::u16string_view path);

  // Device states ("state.wireless.WLAN1", "screen_dpi", ...): a value,
  // none when unset.
  static std::optional<std::string> State(std::string_view name);
  static int64_t StateNumber(std::string_view name, int64_t missing = -1);
  static bool SetState(std::string_view name, std::string_view value);
  // Gives the SIM a PIN (empty: none) and a full set of attempts.
  static bool SetSimPin(std::u16string_view pin);

  // The radio network: a call coming in, ringing, answered, ended or
  // dialled, and the serving cell.
  static bool IncomingCall(std::u16string_view number);
  static bool Ring();
  static bool ConnectCall();
  static bool DisconnectCall();
  static bool Dial(std::u16string_view number);
  static bool SetServingCell(uint32_t lac, uint32_t cellId);
  static CallState CurrentCallState();
  // Waits until the radio thread of this process has delivered to the
  // handle everything the radio sent it (at once without a client).
  static void DeliverRadio(const platform::RilHandle& handle);

  // Starts a device program with a command line as a device process (its
  // idleness counts for the device), and waits for one to end: its exit
  // code.
  static StartedProgram Start(std::u16string_view devicePath, std::u16string_view commandLine);
  static int WaitProgram(int pid);
  // The module path program code in this process sees as its own.
  static void SetProcessModule(std::u16string_view modulePath);

  // kivdevice --root ROOT exec program words...: its exit code.
  int Run(std::string_view program, const std::vector<std::string>& words = {}) const;
  // kivdevice --root ROOT args...
  CommandResult Kivdevice(const std::vector<std::string>& args) const;

 private:
  TempFolder m_folder;  // the device and the output of commands
  std::filesystem::path m_root;
  int64_t m_seenSeq = 0;
};

// Runs a host program (argv[0] is its path) without a shell and waits.
CommandResult RunHostCommand(const std::vector<std::string>& argv,
                             const std::filesystem::path& scratchFolder);

// Starts a host program (argv[0] is its path) without a shell, its output
// and errors into the two files; its host pid. Throws when it cannot start.
int SpawnHostCommand(std::vector<std::string> argv, const std::string& outFile,
                     const std::string& errFile);

// A host process (sleep 60) that stands for a running program; -1 when it
// cannot start.
int StartHostSleeper();

// The built kivdevice.
std::filesystem::path KivdevicePath();

}  // namespace kiv::test
