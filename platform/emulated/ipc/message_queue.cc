/*
 * Gives each thread that asks for one a queue of sends, posts, timers and a quit flag, and keeps
 * process-wide maps from thread id to queue and from window handle to owner and procedure. Other
 * threads push under the queue's mutex and then write to its event descriptor; the owner drains
 * that descriptor in PollAll and looks at the queue again, so a push made just before the poll is
 * not lost. Sends go through TakeSend and HandleSend to the window procedure, while posts, quit
 * and timer ticks come out of TakeMessage. When the thread ends, its holder closes the queue
 * before unlisting it.
 */
#include "platform/emulated/ipc/message_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/window_hooks.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/storage/device_root.h"

namespace platform::emulated {

namespace {

class Registry {
 public:
  std::shared_ptr<ThreadQueue> Find(int64_t thread) {
    std::lock_guard lock(m_mutex);
    auto it = m_queues.find(thread);
    return it == m_queues.end() ? nullptr : it->second;
  }

  // The std::move is only a cast here: the pointer is emptied inside the assignment, after
  // thread() has supplied the key.
  void Add(std::shared_ptr<ThreadQueue> queue) {
    std::lock_guard lock(m_mutex);
    m_queues[queue->thread()] = std::move(queue);
  }

  // Drops the thread's queue and windows; true when it owned windows.
  bool Remove(int64_t thread) {
    std::lock_guard lock(m_mutex);
    m_queues.erase(thread);
    bool owned = false;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
      if (it->second.thread == thread) {
        it = m_windows.erase(it);
        owned = true;
      } else {
        ++it;
      }
    }
    return owned;
  }

  void Register(Hwnd hwnd, LocalWindow window) {
    std::lock_guard lock(m_mutex);
    SyncRoot();
    m_windows[hwnd] = std::move(window);
  }

  std::optional<LocalWindow> FindWindow(Hwnd hwnd) {
    std::lock_guard lock(m_mutex);
    SyncRoot();
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? std::nullopt : std::optional(it->second);
  }

  void Forget(Hwnd hwnd) {
    std::lock_guard lock(m_mutex);
    m_windows.erase(hwnd);
  }

 private:
  // Handles are numbered per device: windows of a device this process has
  // left are forgotten.
  void SyncRoot() {
    // While the recorded root still holds, nothing is cleared. Otherwise the root is asked for
    // again, and a change to or from no root at all also drops the windows. Queues stay, since
    // they belong to threads and not to a device.
    if (m_root && IsDeviceRoot(*m_root)) {
      return;
    }
    std::optional<std::filesystem::path> root = DeviceRoot();
    if (root != m_root) {
      m_windows.clear();
      m_root = std::move(root);
    }
  }

  std::mutex m_mutex;
  std::map<int64_t, std::shared_ptr<ThreadQueue>> m_queues;
  std::map<Hwnd, LocalWindow> m_windows;
  std::optional<std::filesystem::path> m_root;
};

// Never destroyed: threads may end while the process exits.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Closes the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  // Close comes first because other threads may still hold the queue from FindQueue: their pushes
  // must fail rather than land where no one will look. A thread that ends without taking WM_QUIT
  // is still marked as a loop thread, so its end is counted here.
  ~QueueHolder() {
    if (!queue) {
      return;
    }
    queue->Close();
    if (TheRegistry().Remove(queue->thread())) {
      DeleteThreadWindowRows(queue->thread());
    }
    if (queue->IsLoopThread()) {
      NoteLoopThreadEnded();
    }
  }
};

// One read resets the whole counter, so three wakes before a poll cost one return from it. The
// descriptor does not block, so reading a zero counter returns at once.
void DrainEventFd(int fd) {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t read = ::read(fd, &count, sizeof count);
}

}  // namespace

ThreadQueue::ThreadQueue(int64_t thread)
    : m_thread(thread), m_eventFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ThreadQueue::~ThreadQueue() {
  if (m_eventFd >= 0) {
    ::close(m_eventFd);
  }
}

void ThreadQueue::Wake() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(m_eventFd, &one, sizeof one);
}

// Needs m_mutex held. The pusher clears m_waiting itself instead of leaving it to the woken
// thread, so the thread already counts as busy when the push returns, however late it is
// scheduled.
void ThreadQueue::WakeLocked() {
  if (m_waiting) {
    m_waiting = false;
    NoteThreadWaiting(false);
  }
  // The owner pushing to itself (a send read off its own connection) is
  // awake and looks at its queue before it waits again.
  if (CurrentHostThread() != m_thread) {
    Wake();
  }
}

// On false the request has been neither kept nor completed, so answering the sender is left to the
// caller.
bool ThreadQueue::PushSend(std::shared_ptr<SendRequest> request) {
  std::lock_guard lock(m_mutex);
  if (m_closed) {
    return false;
  }
  m_sends.push_back(std::move(request));
  WakeLocked();
  return true;
}

// accepted runs with m_mutex held, so it must not call a method of this queue that locks. It is
// not called when the queue is closed.
bool ThreadQueue::PushPosted(const Msg& msg, const std::function<void()>& accepted) {
  std::lock_guard lock(m_mutex);
  if (m_closed) {
    return false;
  }
  // Busy before the sender hears that the message is queued: the sender may
  // settle at once, and the device must not look idle in between.
  if (m_waiting) {
    m_waiting = false;
    NoteThreadWaiting(false);
  }
  if (accepted) {
    accepted();
  }
  m_posted.push_back(msg);
  WakeLocked();
  return true;
}

// The exit code is a flag beside the posts, not an entry among them, so posts made after this call
// are still delivered before the quit. A second call before it is taken replaces the code.
void ThreadQueue::Quit(int exitCode) {
  std::lock_guard lock(m_mutex);
  m_quit = exitCode;
  WakeLocked();
}

std::shared_ptr<SendRequest> ThreadQueue::TakeSend() {
  std::lock_guard lock(m_mutex);
  if (m_sends.empty()) {
    return nullptr;
  }
  std::shared_ptr<SendRequest> request = std::move(m_sends.front());
  m_sends.pop_front();
  return request;
}

// Sends are not looked at here; the caller has to take them with TakeSend. A posted WM_QUIT also
// yields Taken::Quit, but leaves a code set by Quit in place for a later call.
Taken ThreadQueue::TakeMessage(Msg& msg) {
  std::lock_guard lock(m_mutex);
  if (!m_posted.empty()) {
    msg = m_posted.front();
    m_posted.pop_front();
    return msg.message == WM_QUIT ? Taken::Quit : Taken::Message;
  }
  if (m_quit) {
    msg = Msg{Hwnd::None, WM_QUIT, static_cast<WParam>(*m_quit), 0};
    m_quit.reset();
    return Taken::Quit;
  }
  Clock::time_point now = Clock::now();
  auto due = std::min_element(m_timers.begin(), m_timers.end(),
                              [](const Timer& a, const Timer& b) { return a.due < b.due; });
  // With an interval of 10 ms, a tick due at 100 and taken at 135 is next due at 145, not at 110.
  if (due != m_timers.end() && due->due <= now) {
    // The next tick counts from now: a late thread gets one tick, not a burst.
    due->due = now + due->interval;
    msg = Msg{due->hwnd, WM_TIMER, due->id, 0};
    return Taken::Message;
  }
  return Taken::Nothing;
}

std::optional<ThreadQueue::Clock::time_point> ThreadQueue::NextDueLocked() const {
  std::optional<Clock::time_point> next;
  for (const Timer& timer : m_timers) {
    if (!next || timer.due < *next) {
      next = timer.due;
    }
  }
  return next;
}

// May return with nothing to take, for example after SetTimer or Adopt woke the poll, so callers
// need to check the queue and wait again.
void ThreadQueue::WaitForMessage() {
  int timeoutMs = -1;
  {
    std::lock_guard lock(m_mutex);
    if (!m_sends.empty() || !m_posted.empty() || m_quit) {
      return;
    }
    if (std::optional<Clock::time_point> due = NextDueLocked()) {
      // Rounded up, because 0.4 ms cut down to 0 would make the poll return before the timer is
      // due, again and again. An overdue timer is held at 0, since poll takes a negative time-out
      // as no limit.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
      timeoutMs = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    // With a time-out of 0 a timer is already due, so the thread has work and is not reported as
    // waiting.
    if (m_loopThread && !m_waiting && timeoutMs != 0) {
      m_waiting = true;
      NoteThreadWaiting(true);
    }
  }
  PollAll(-1, timeoutMs);
  std::lock_guard lock(m_mutex);
  // Still set when a timer ran out or a wake came without a push; the thread is about to run, so
  // it stops counting as waiting.
  if (m_waiting) {
    m_waiting = false;
    NoteThreadWaiting(false);
  }
}

// Leaves m_waiting alone, so a thread blocked here for a reply does not count as idle.
bool ThreadQueue::WaitForWakeOrFd(int fd) {
  return PollAll(fd, -1);
}

bool ThreadQueue::Adopt(int fd, std::function<bool()> read) {
  std::lock_guard lock(m_mutex);
  if (m_closed) {
    return false;
  }
  m_inbound.push_back({fd, std::make_shared<std::function<bool()>>(std::move(read))});
  Wake();  // a waiting thread watches it from its next poll on
  return true;
}

// Slots 0 and 1 are fixed, which is why connection i sits at i + 2. poll skips a negative
// descriptor and leaves its revents at 0, so extra may be -1.
bool ThreadQueue::PollAll(int extra, int timeoutMs) {
  std::vector<pollfd> waits = {{m_eventFd, POLLIN, 0}, {extra, POLLIN, 0}};
  std::vector<Inbound> inbound;
  {
    std::lock_guard lock(m_mutex);
    // Copied so that the read callbacks run without the lock: they queue requests on this queue,
    // and PushSend takes the same mutex. The copies share each callable through its shared_ptr.
    inbound = m_inbound;
  }
  for (const Inbound& each : inbound) {
    waits.push_back({each.fd, POLLIN, 0});
  }
  while (::poll(waits.data(), waits.size(), timeoutMs) < 0 && errno == EINTR) {
  }
  if (waits[0].revents != 0) {
    DrainEventFd(m_eventFd);
  }
  std::vector<int> ended;
  for (size_t i = 0; i < inbound.size(); ++i) {
    // Any event counts, not just POLLIN: a hang-up or error must reach read() too, so that it can
    // report the end of the connection.
    if (waits[i + 2].revents != 0 && !(*inbound[i].read)()) {
      ended.push_back(inbound[i].fd);
    }
  }
  if (!ended.empty()) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_inbound, [&](const Inbound& each) {
      return std::find(ended.begin(), ended.end(), each.fd) != ended.end();
    });
  }
  return extra >= 0 && waits[1].revents != 0;
}

uint32_t ThreadQueue::SetTimer(Hwnd hwnd, uint32_t id, uint32_t milliseconds, TimerProc proc) {
  std::lock_guard lock(m_mutex);
  auto existing = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
    return timer.hwnd == hwnd && timer.id == id;
  });
  // The requested id counts only if it names a live thread timer. Asking for 12 on a new queue
  // gives 1. The loop passes over 0 after the counter wraps, and over ids still in use.
  if (existing == m_timers.end() && hwnd == Hwnd::None) {
    // A thread timer gets a fresh id unless it replaces one of its own.
    do {
      id = m_nextTimerId++;
    } while (id == 0 || std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
               return timer.hwnd == Hwnd::None && timer.id == id;
             }));
  }
  // An interval of 0 would leave the timer due at every look, and the thread would never block.
  auto interval = std::chrono::milliseconds(std::max<uint32_t>(milliseconds, 1));
  Timer timer{hwnd, id, interval, Clock::now() + interval, std::move(proc)};
  if (existing != m_timers.end()) {
    *existing = timer;
  } else {
    m_timers.push_back(timer);
  }
  Wake();  // a waiting thread recomputes its time-out
  // A window timer may have id 0; the caller then gets 1 as a nonzero result, while WM_TIMER and
  // KillTimer go on using 0.
  return hwnd == Hwnd::None || id != 0 ? id : 1;
}

// Returns a copy, so the procedure can run without the lock and may kill or replace its own timer.
TimerProc ThreadQueue::TimerProcOf(Hwnd hwnd, uint32_t id) {
  std::lock_guard lock(m_mutex);
  auto timer = std::find_if(m_timers.begin(), m_timers.end(),
                            [&](const Timer& each) { return each.hwnd == hwnd && each.id == id; });
  return timer != m_timers.end() ? timer->proc : TimerProc{};
}

// Ticks are made in TakeMessage and not stored in m_posted, so no tick of a killed timer is left
// in the queue.
bool ThreadQueue::KillTimer(Hwnd hwnd, uint32_t id) {
  std::lock_guard lock(m_mutex);
  size_t before = m_timers.size();
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
  return m_timers.size() != before;
}

// Sends to the window stay queued because their senders wait for an answer; CallLocalWindow gives
// 0 once the window is no longer registered.
void ThreadQueue::ForgetWindow(Hwnd hwnd) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
  std::erase_if(m_posted, [&](const Msg& msg) { return msg.hwnd == hwnd; });
}

void ThreadQueue::Close() {
  std::deque<std::shared_ptr<SendRequest>> pending;
  std::vector<Inbound> inbound;  // closed with it: their senders hear 0
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    pending.swap(m_sends);
    inbound.swap(m_inbound);
    m_posted.clear();
    m_timers.clear();
  }
  // Completed outside the lock, so a callback may use this queue again. Since m_closed was set
  // under the lock, no send can slip in after the swap.
  for (const std::shared_ptr<SendRequest>& request : pending) {
    request->complete(0);
  }
}

bool ThreadQueue::IsIdle() {
  std::lock_guard lock(m_mutex);
  return m_waiting && m_posted.empty() && m_sends.empty() && !m_quit;
}

// Acts only on a change, so repeated calls do not count the thread twice.
void ThreadQueue::MarkLoopThread(bool inLoop) {
  if (inLoop != m_loopThread) {
    m_loopThread = inLoop;
    inLoop ? NoteLoopThreadStarted() : NoteLoopThreadEnded();
  }
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  thread_local QueueHolder holder;
  if (!holder.queue) {
    holder.queue = std::make_shared<ThreadQueue>(CurrentHostThread());
    TheRegistry().Add(holder.queue);
  }
  return holder.queue;
}

std::shared_ptr<ThreadQueue> FindQueue(int64_t thread) {
  return TheRegistry().Find(thread);
}

// A thread that has not yet called CurrentQueue has no queue and counts as not alive.
bool IsLocalThreadAlive(int64_t thread) {
  return FindQueue(thread) != nullptr;
}

void RegisterLocalWindow(Hwnd hwnd, LocalWindow window) {
  TheRegistry().Register(hwnd, std::move(window));
}

std::optional<LocalWindow> FindLocalWindow(Hwnd hwnd) {
  return TheRegistry().FindWindow(hwnd);
}

void ForgetLocalWindow(Hwnd hwnd) {
  TheRegistry().Forget(hwnd);
}

LResult CallLocalWindow(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // This is a copy that shares ownership of the procedure, so a procedure that destroys its own
  // window stays valid until it returns. No registry lock is held during the call.
  std::optional<LocalWindow> window = FindLocalWindow(hwnd);
  if (!window || window->thread != CurrentHostThread()) {
    return 0;
  }
  if (IsToolkitOwnMessage(message)) {
    return HandleToolkitOwnMessage(hwnd, message, wParam, lParam);
  }
  if (!window->proc || !*window->proc) {
    return 0;
  }
  return (*window->proc)(hwnd, message, wParam, lParam);
}

void HandleSend(const SendRequest& request) {
  const Msg& msg = request.msg;
  request.complete(CallLocalWindow(msg.hwnd, msg.message, msg.wParam, msg.lParam));
}

}  // namespace platform::emulated
