// The message queue of one thread: posted messages, sends from other threads
// waiting to be handled, timers and the quit flag. Its wake-up is an event
// descriptor, so a waiting thread can also watch a reply socket and the
// connections of other processes that send to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/window.h"

namespace platform::emulated {

// A send waiting for the owner thread of its window. complete is called
// exactly once, with the result or with 0 when the send cannot be handled.
struct SendRequest {
  Msg msg;
  std::function<void(LResult)> complete;
};

enum class Taken { Message, Quit, Nothing };

class ThreadQueue {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ThreadQueue(int64_t thread);
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;
  ~ThreadQueue();

  int64_t thread() const { return m_thread; }

  // False once the thread has ended.
  bool PushSend(std::shared_ptr<SendRequest> request);
  // accepted runs before the owner thread can take the message.
  bool PushPosted(const Msg& msg, const std::function<void()>& accepted = {});
  void Quit(int exitCode);
  std::shared_ptr<SendRequest> TakeSend();
  // The next posted message, then the quit request, then a due timer.
  Taken TakeMessage(Msg& msg);

  // Blocks until something is queued or the next timer is due. A thread
  // that runs a message loop counts as idle meanwhile.
  void WaitForMessage();
  // Blocks until this queue is woken or fd (when not -1) is readable;
  // true when fd is.
  bool WaitForWakeOrFd(int fd);
  void Wake();

  // A connection of another process whose sends this thread reads itself
  // while it waits, so that a send wakes it directly. read() takes one
  // request off fd and queues it; false once the connection has ended.
  // False when the thread has ended.
  bool Adopt(int fd, std::function<bool()> read);

  uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t milliseconds, TimerProc proc = {});
  // The procedure of a live timer of this queue; empty for none.
  TimerProc TimerProcOf(Hwnd hwnd, uint32_t id);
  bool KillTimer(Hwnd hwnd, uint32_t id);
  // The window is destroyed: its timers and the messages posted to it go.
  void ForgetWindow(Hwnd hwnd);

  // The thread ends: pending sends complete with 0, later pushes fail.
  void Close();
  bool IsLoopThread() const { return m_loopThread; }
  // Waits in its message loop with nothing queued.
  bool IsIdle();
  // Between the first GetMessage and the one that takes WM_QUIT.
  void MarkLoopThread(bool inLoop);

 private:
  struct Timer {
    Hwnd hwnd;
    uint32_t id;
    Clock::duration interval;
    Clock::time_point due;
    TimerProc proc;
  };

  struct Inbound {
    int fd;
    std::shared_ptr<std::function<bool()>> read;
  };

  // Under m_mutex: a push wakes a thread that waits for messages.
  void WakeLocked();
  // Polls the wake-up, the adopted connections and extra (when not -1) for
  // up to timeoutMs; reads what came on the connections. True when extra is
  // readable.
  bool PollAll(int extra, int timeoutMs);
  std::optional<Clock::time_point> NextDueLocked() const;

  const int64_t m_thread;
  const int m_eventFd;
  std::mutex m_mutex;
  std::deque<Msg> m_posted;
  std::deque<std::shared_ptr<SendRequest>> m_sends;
  std::vector<Timer> m_timers;
  std::vector<Inbound> m_inbound;
  std::optional<int> m_quit;
  uint32_t m_nextTimerId = 1;
  bool m_waiting = false;
  bool m_closed = false;
  bool m_loopThread = false;
};

// The calling thread's queue, made on first use and closed when the thread ends.
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> FindQueue(int64_t thread);
bool IsLocalThreadAlive(int64_t thread);

// A window of this process: its owner thread and procedure.
struct LocalWindow {
  int64_t thread = 0;
  std::shared_ptr<const WindowProc> proc;
};

void RegisterLocalWindow(Hwnd hwnd, LocalWindow window);
std::optional<LocalWindow> FindLocalWindow(Hwnd hwnd);
void ForgetLocalWindow(Hwnd hwnd);

// Calls the procedure of a window of the calling thread; 0 for any other.
LResult CallLocalWindow(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Handles a send taken from the calling thread's queue.
void HandleSend(const SendRequest& request);

}  // namespace platform::emulated
