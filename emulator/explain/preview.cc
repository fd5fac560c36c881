#include "emulator/explain/preview.h"

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "KivTools/rules/switch_cause.h"
#include "emulator/explain/device_snapshot.h"
#include "emulator/explain/last_switch.h"
#include "emulator/operate/clock_advance.h"
#include "emulator/setup/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace emulator {

namespace {

namespace fs = std::filesystem;
using platform::FileTime;

constexpr FileTime kTicksPerDay = 864'000'000'000;

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
  g_interrupted = 1;
}

// Ctrl-C or SIGTERM ends the preview after the current start, so that the
// copy is still removed.
class InterruptGuard {
 public:
  InterruptGuard() {
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  ~InterruptGuard() {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
  }

 private:
  struct sigaction m_oldInt {};
  struct sigaction m_oldTerm {};
};

bool IsProgramLink(const fs::path& relative, const fs::file_status& status) {
  std::string name = relative.filename().string();
  return fs::is_symlink(status) && relative.parent_path() == "Program Files/Kivanta" &&
         name.size() > 4 && name.ends_with(".exe");
}

// The device's folders, regular files and program links; anything else (a
// FIFO, a socket, a device, another link) is passed over with a word, as
// the programs could not use it as data anyway.
void CopyDeviceFiles(const fs::path& from, const fs::path& to) {
  fs::create_directory(to);
  std::error_code error;
  for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(from);
    const fs::file_status status = it->symlink_status();
    if (fs::is_directory(status)) {
      fs::create_directory(to / relative);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), to / relative);
    } else if (IsProgramLink(relative, status)) {
      fs::copy_symlink(it->path(), to / relative);
    } else {
      std::fprintf(stderr, "kivdevice: left out of the copy of the device: %s\n", relative.c_str());
    }
  }
  if (error) {
    throw fs::filesystem_error("cannot read the device's files", from, error);
  }
}

// The copy, made and later removed; the process goes back to the device.
class DeviceCopy {
 public:
  explicit DeviceCopy(const fs::path& original);
  DeviceCopy(const DeviceCopy&) = delete;
  DeviceCopy& operator=(const DeviceCopy&) = delete;
  ~DeviceCopy();

 private:
  void Populate();
  void ForgetOriginalProcesses() const;

  fs::path m_original;
  fs::path m_copy;
};

// A new folder for the copy: in memory (/dev/shm) where the machine has it,
// as the copy's many small writes never need to reach a disk; in the temp
// folder when TMPDIR names one or there is no memory folder.
fs::path MakeCopyFolder() {
  std::vector<fs::path> places;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir == nullptr || *tmpdir == '\0') {
    places.push_back("/dev/shm");
  }
  places.push_back(fs::temp_directory_path());
  for (const fs::path& place : places) {
    std::string pattern = (place / "kivpreview-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      return pattern;
    }
  }
  throw std::runtime_error("cannot make a folder for the copy of the device in " +
                           places.back().string());
}

DeviceCopy::DeviceCopy(const fs::path& original) : m_original(original), m_copy(MakeCopyFolder()) {
  try {
    Populate();
  } catch (...) {
    std::error_code error;
    platform::emulated::CloseDeviceDb();
    platform::emulated::SetDeviceRoot(m_original);
    fs::remove_all(m_copy, error);
    throw;
  }
}

DeviceCopy::~DeviceCopy() {
  platform::emulated::EndAllProcesses();
  platform::emulated::CloseDeviceDb();
  platform::emulated::SetDeviceRoot(m_original);
  std::error_code error;
  fs::remove_all(m_copy, error);
}

void DeviceCopy::Populate() {
  using namespace platform::emulated;
  SnapshotDeviceDb(m_copy / "device.db");
  try {
    CopyDeviceFiles(m_original / "fs", m_copy / "fs");
  } catch (const fs::filesystem_error& failure) {
    throw std::runtime_error("cannot copy the device's files: " + failure.code().message());
  }
  std::error_code error;
  fs::create_directory(m_copy / "run", error);
  fs::permissions(m_copy / "run", fs::perms::owner_all, error);
  CloseDeviceDb();
  SetDeviceRoot(m_copy);
  ForgetOriginalProcesses();
}

// The copy starts with no process running: the device's processes, their
// windows and radio connections stay with the device.
void DeviceCopy::ForgetOriginalProcesses() const {
  std::optional<platform::emulated::DbSession> db = platform::emulated::OpenDeviceDb();
  if (!db) {
    throw std::runtime_error("cannot open the copy of the device: " +
                             platform::emulated::LastDeviceDbError());
  }
  // The snapshot comes without the device's write-ahead log, which keeps
  // the many small writes of the programs cheap.
  db->Exec("PRAGMA journal_mode=WAL");
  db->Exec("UPDATE process SET state = 'ended' WHERE host_pid IS NOT NULL");
  // Tables that the device has not used yet do not exist; that is fine.
  for (const char* sql :
       {"DELETE FROM window", "DELETE FROM radio_client", "DELETE FROM db_open"}) {
    db->Exec(sql);
  }
}

kiv::SwitchState ReadSwitchState() {
  return kiv::ReadSwitchState(kProgramFolder);
}

// What made the switch, as the copy's journal shows it (a start that hosts
// the background window may switch on a cell report); else the program the
// daemon started, with its one word.
std::string CauseOf(const kiv::SwitchState& before, const kiv::SwitchState& after,
                    const FiredRequest& fired) {
  std::optional<LastApply> apply = FindLastApply();
  const kiv::Trigger trigger = apply && apply->at >= fired.firedAt
                                   ? apply->trigger
                                   : kiv::TriggerOf(fired.request.path, {u"AppRunAtTime"});
  return std::string(
      kiv::CauseName(kiv::CauseOfSwitch(trigger, before.holdKind(), after.holdKind())));
}

// Thrown by a start after which the preview has seen enough.
struct Enough {};

// Enough once the mode has changed and the hold the device started in has
// ended.
bool SeenEnough(const std::vector<SwitchEvent>& events, kiv::Hold startHold) {
  bool modeChanged = false;
  bool holdEnded = startHold == kiv::Hold::Free;
  for (const SwitchEvent& event : events) {
    modeChanged = modeChanged || event.before.mode != event.after.mode;
    holdEnded = holdEnded || event.after.holdKind() != startHold;
  }
  return modeChanged && holdEnded;
}

}  // namespace

SwitchEvents PreviewSwitchEvents(const fs::path& root, int days,
                                 std::chrono::milliseconds idleTimeout, PreviewExtent extent) {
  using namespace platform::emulated;
  const FileTime now = DeviceNow();
  InterruptGuard interrupts;
  DeviceCopy copy(root);
  if (!SetClockFrozen(platform::FileTimeToSystemTime(now))) {
    throw std::runtime_error("cannot set the clock of the copy of the device");
  }
  SwitchEvents result;
  result.reached = now + static_cast<FileTime>(days) * kTicksPerDay;
  kiv::SwitchState state = ReadSwitchState();
  const kiv::Hold startHold = state.holdKind();
  auto settled = [&](const FiredRequest& fired) {
    if (g_interrupted != 0) {
      throw std::runtime_error("preview interrupted");
    }
    kiv::SwitchState next = ReadSwitchState();
    if (next.mode != state.mode || next.holdKind() != state.holdKind()) {
      result.events.push_back({fired.firedAt, state, next, CauseOf(state, next, fired)});
    }
    state = next;
    if (extent == PreviewExtent::UntilNextSwitch && SeenEnough(result.events, startHold)) {
      result.reached = fired.firedAt;
      throw Enough{};
    }
  };
  try {
    // The copy's cell never changes: looking for the next switch, the cell
    // watch's restarts every few minutes (hundreds a day) would only repeat
    // what the device knows.
    StartFilter starts;
    if (extent == PreviewExtent::UntilNextSwitch) {
      starts = [](const platform::emulated::RunAtTimeRequest& request) {
        return kiv::TriggerOf(request.path, {u"AppRunAtTime"}) != kiv::Trigger::Cell;
      };
    }
    AdvanceOutcome outcome = AdvanceFrozenClock(static_cast<FileTime>(days) * kTicksPerDay,
                                                idleTimeout, settled, starts);
    if (outcome.busy) {
      throw std::runtime_error("the copy of the device is not idle after " +
                               std::to_string(idleTimeout.count() / 1000) + " s: waited for " +
                               platform::WideToMultiByte(*outcome.busy));
    }
  } catch (const Enough&) {
    // The copy goes with what it has shown.
  }
  return result;
}

std::vector<ModeChange> ModeChangesOf(const std::vector<SwitchEvent>& events) {
  std::vector<ModeChange> changes;
  for (const SwitchEvent& event : events) {
    if (event.before.mode != event.after.mode) {
      changes.push_back({event.at, kiv::ModeName(kProgramFolder, event.before.mode),
                         kiv::ModeName(kProgramFolder, event.after.mode), event.cause,
                         event.after.mode});
    }
  }
  return changes;
}

std::vector<ModeChange> PreviewModeChanges(const fs::path& root, int days,
                                           std::chrono::milliseconds idleTimeout) {
  return ModeChangesOf(PreviewSwitchEvents(root, days, idleTimeout, PreviewExtent::AllDays).events);
}

std::string FormatModeChange(const ModeChange& change) {
  return platform::emulated::FormatDeviceTime(change.at) + "  " +
         platform::WideToMultiByte(change.from) + " -> " + platform::WideToMultiByte(change.to) +
         "  (" + change.cause + ")";
}

}  // namespace emulator
