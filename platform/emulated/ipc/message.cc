// The message functions of platform/window.h on the emulated device.
#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/emulated/ipc/ipc_channel.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/ipc/window_hooks.h"
#include "platform/emulated/ipc/window_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/journal.h"
#include "platform/window.h"

namespace platform {

namespace {

// The numbers begin with the quote that closes the title, as in: SendMessage "Today" 0x111 4098 0.
// At their longest they take 55 bytes with the terminator, so 96 is enough.
void JournalSend(std::u16string_view title, const Msg& msg) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "\" 0x%X %" PRIu64 " %" PRId64, msg.message, msg.wParam,
                msg.lParam);
  Journal("window", "SendMessage \"" + WideToMultiByte(title) + numbers);
}

// Hands a send to another thread of this process and waits for its result.
LResult SendToThread(emulated::ThreadQueue& target, const Msg& msg) {
  // Shared by the waiting thread and the reply, which runs on whichever thread answers.
  struct Outcome {
    std::atomic<bool> done = false;
    LResult result = 0;
  };
  std::shared_ptr<emulated::ThreadQueue> waiter = emulated::CurrentQueue();
  auto outcome = std::make_shared<Outcome>();
  auto request = std::make_shared<emulated::SendRequest>(
      emulated::SendRequest{msg, [outcome, waiter](LResult result) {
                              // The result is stored before the flag, because the waiter reads it
                              // as soon as it sees done. The wake comes last, so that the woken
                              // waiter finds the flag set.
                              outcome->result = result;
                              outcome->done = true;
                              waiter->Wake();
                            }});
  if (!target.PushSend(request)) {
    return 0;
  }
  while (!outcome->done) {
    // The target may send back to this thread while it handles the message. Answering such sends
    // here keeps the two threads from waiting for each other.
    if (std::shared_ptr<emulated::SendRequest> incoming = waiter->TakeSend()) {
      emulated::HandleSend(*incoming);
    } else {
      // There is no descriptor to watch. A wake may also announce an incoming send, so the loop
      // tests the flag again.
      waiter->WaitForWakeOrFd(-1);
    }
  }
  return outcome->result;
}

// Where a send to a window of another thread goes: its row, and the queue
// when the thread is one of this process. Nothing when it cannot be sent.
struct SendTarget {
  emulated::WindowRow row;
  // Null for a window of another process, which is then reached through the row's pid and thread.
  std::shared_ptr<emulated::ThreadQueue> queue;
};

std::optional<SendTarget> FindSendTarget(const Msg& msg,
                                         const std::optional<emulated::LocalWindow>& local,
                                         bool journaled) {
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(msg.hwnd);
  // A row with pid 0 has no process to send to.
  if (!row || row->pid == 0) {
    return std::nullopt;
  }
  SendTarget target{*row, nullptr};
  if (local) {
    if (!(target.queue = emulated::FindQueue(local->thread))) {
      return std::nullopt;
    }
  } else if (row->pid == emulated::CurrentHostPid()) {
    return std::nullopt;  // a window of this process that has just gone
  }
  // Reached only once the target is known, so a send that fails the look-up leaves no line.
  if (journaled) {
    JournalSend(row->title, msg);
  }
  return target;
}

}  // namespace

LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Msg msg{hwnd, message, wParam, lParam};
  std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(hwnd);
  if (local && local->thread == emulated::CurrentHostThread()) {
    return emulated::CallLocalWindow(hwnd, message, wParam, lParam);
  }
  // The controls of this process answer their own messages unjournaled.
  const bool journaled = !local || !emulated::IsToolkitOwnMessage(message);
  std::optional<SendTarget> target;
  // A journaled send's look-up and row share one write transaction: the
  // process's burst (no savepoint: one row is whole anyway), which commits
  // before the send goes out to another process, or else one of their own,
  // as every write of a process that does not burst is. The session holds
  // the process's lock: it ends before the send waits for a thread that may
  // use the device too.
  if (std::optional<emulated::DbSession> db = emulated::OpenDeviceDb()) {
    std::optional<emulated::Transaction> transaction;
    if (journaled && !db->JoinBurst()) {
      transaction.emplace(*db);
    }
    target = FindSendTarget(msg, local, journaled);
    if (transaction) {
      transaction->Commit();
    }
  }
  if (!target) {
    return 0;
  }
  emulated::BusyScope busy;
  if (target->queue) {
    return SendToThread(*target->queue, msg);
  }
  return emulated::SendToProcess(target->row.pid, target->row.thread, msg,
                                 *emulated::CurrentQueue());
}

// True means that the message was queued, not that it was handled. Without a window it goes to the
// calling thread's own queue.
bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (hwnd == Hwnd::None) {
    return PostThreadMessage(message, wParam, lParam);
  }
  Msg msg{hwnd, message, wParam, lParam};
  if (std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(hwnd)) {
    std::shared_ptr<emulated::ThreadQueue> target = emulated::FindQueue(local->thread);
    return target && target->PushPosted(msg);
  }
  std::optional<emulated::WindowRow> row = emulated::ReadWindowRow(hwnd);
  // The local look-up has already failed, so a row with this process's pid belongs to a window
  // that is gone.
  if (!row || row->pid == 0 || row->pid == emulated::CurrentHostPid()) {
    return false;
  }
  emulated::BusyScope busy;
  return emulated::PostToProcess(row->pid, msg);
}

bool PostThreadMessage(uint32_t message, WParam wParam, LParam lParam) {
  return emulated::CurrentQueue()->PushPosted(Msg{Hwnd::None, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
  emulated::CurrentQueue()->Quit(exitCode);
}

bool GetMessage(Msg& msg) {
  std::shared_ptr<emulated::ThreadQueue> queue = emulated::CurrentQueue();
  queue->MarkLoopThread(true);
  for (;;) {
    while (std::shared_ptr<emulated::SendRequest> incoming = queue->TakeSend()) {
      emulated::HandleSend(*incoming);
    }
    switch (queue->TakeMessage(msg)) {
      case emulated::Taken::Message:
        return true;
      case emulated::Taken::Quit:
        queue->MarkLoopThread(false);
        return false;
      case emulated::Taken::Nothing:
        emulated::RunBeforeIdle();
        queue->WaitForMessage();
        break;
    }
  }
}

void TranslateMessage(const Msg&) {}

LResult DispatchMessage(const Msg& msg) {
  if (msg.message == WM_TIMER) {
    // Looked up, not carried in lParam: a posted WM_TIMER cannot forge one.
    const uint32_t id = static_cast<uint32_t>(msg.wParam);
    // A timer with a procedure ends here and its window sees nothing; one without falls through to
    // the window like other messages.
    if (TimerProc proc = emulated::CurrentQueue()->TimerProcOf(msg.hwnd, id)) {
      proc(msg.hwnd, id);
      return 0;
    }
  }
  // A thread message has no window to receive it, so it is dropped here.
  if (msg.hwnd == Hwnd::None) {
    return 0;
  }
  return emulated::CallLocalWindow(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// The timer goes to the queue of the window's owner thread, which need not be the caller. Returns
// 0 when the window is not one of this process.
uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t milliseconds) {
  if (hwnd == Hwnd::None) {
    return emulated::CurrentQueue()->SetTimer(hwnd, id, milliseconds);
  }
  std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(hwnd);
  std::shared_ptr<emulated::ThreadQueue> owner =
      local ? emulated::FindQueue(local->thread) : nullptr;
  return owner ? owner->SetTimer(hwnd, id, milliseconds) : 0;
}

// The queue keeps the procedure with the timer, and DispatchMessage looks it up there by window
// and id.
uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t milliseconds, TimerProc proc) {
  if (hwnd == Hwnd::None) {
    return emulated::CurrentQueue()->SetTimer(hwnd, id, milliseconds, std::move(proc));
  }
  std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(hwnd);
  std::shared_ptr<emulated::ThreadQueue> owner =
      local ? emulated::FindQueue(local->thread) : nullptr;
  return owner ? owner->SetTimer(hwnd, id, milliseconds, std::move(proc)) : 0;
}

// Picks the queue by the same rule as SetTimer, since the timer is known only to that one. Without
// a window, only the thread that set a timer can end it.
bool KillTimer(Hwnd hwnd, uint32_t id) {
  if (hwnd == Hwnd::None) {
    return emulated::CurrentQueue()->KillTimer(hwnd, id);
  }
  std::optional<emulated::LocalWindow> local = emulated::FindLocalWindow(hwnd);
  std::shared_ptr<emulated::ThreadQueue> owner =
      local ? emulated::FindQueue(local->thread) : nullptr;
  return owner && owner->KillTimer(hwnd, id);
}

}  // namespace platform
