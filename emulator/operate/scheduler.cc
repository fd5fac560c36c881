/*
 * Chooses among the pending run-at-time requests, which are read anew on every query, and launches
 * their programs. A caller asks NextDue, removes the request with Take and passes it to Start only
 * if it was taken. Start notes its time, by which EffectiveTime holds back the same program's next
 * request, and the pid, which ReapStarted later collects.
 */
#include "emulator/operate/scheduler.h"

#include <sys/wait.h>

#include <algorithm>

#include "common/text.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace emulator {

namespace {

using platform::FileTime;
using platform::emulated::RunAtTimeRequest;

constexpr FileTime kRefireGap = 10'000'000;  // one second
constexpr std::u16string_view kWord = u"AppRunAtTime";

}  // namespace

FileTime Scheduler::EffectiveTime(const RunAtTimeRequest& request) const {
  auto last = m_lastFired.find(kiv::ToLower(request.path));
  if (last == m_lastFired.end()) {
    return request.time;
  }
  // After a start at 09:10:05, a request for 09:10:05 or earlier becomes effective at 09:10:06,
  // while one for 09:20:05 keeps its time.
  return std::max(request.time, last->second + kRefireGap);
}

std::optional<Scheduler::Due> Scheduler::NextDue(FileTime until) const {
  std::optional<Due> best;
  for (const RunAtTimeRequest& request : platform::emulated::PendingRunAtTime()) {
    FileTime at = EffectiveTime(request);
    // The strict comparison keeps the first listed of requests with equal times.
    if (at <= until && (!best || at < best->at)) {
      best = Due{request, at};
    }
  }
  return best;
}

std::optional<FileTime> Scheduler::NextTime() const {
  std::optional<FileTime> next;
  for (const RunAtTimeRequest& request : platform::emulated::PendingRunAtTime()) {
    FileTime time = EffectiveTime(request);
    next = next ? std::min(*next, time) : time;
  }
  return next;
}

platform::emulated::TakeResult Scheduler::Take(const RunAtTimeRequest& request) {
  return platform::emulated::TakeRunAtTime(request);
}

FiredRequest Scheduler::Start(const RunAtTimeRequest& asked) {
  FiredRequest fired{asked, platform::emulated::DeviceNow(), -1, {}};
  // Noted before the launch, so that a program that fails to start is held back too.
  m_lastFired[kiv::ToLower(asked.path)] = fired.firedAt;
  platform::Journal("runattime", "RunAppAtTime " + platform::emulated::JournalWord(asked.path) +
                                     " " + platform::emulated::FormatDeviceTime(asked.time));
  platform::emulated::Launch launch =
      platform::emulated::LaunchProgram(asked.path, std::u16string(kWord));
  if (!launch) {
    fired.error = launch.error;
    return fired;
  }
  platform::emulated::RecordLaunchedProcess(launch.pid, launch.journalSeq, asked.path, kWord);
  fired.hostPid = launch.pid;
  m_started.insert(launch.pid);
  return fired;
}

void Scheduler::ReapStarted() {
  for (auto it = m_started.begin(); it != m_started.end();) {
    int status = 0;
    pid_t done = ::waitpid(*it, &status, WNOHANG);
    // A child still running or an interrupted wait stays for the next call; a reaped child or any
    // other error drops the pid.
    it = done == 0 || (done < 0 && errno == EINTR) ? std::next(it) : m_started.erase(it);
  }
}

}  // namespace emulator
