// Messages between processes of the device: each process that owns windows
// listens on <device root>/run/<pid>.sock; its listener thread hands each
// incoming post, and the first send of a connection, to the queue of the
// window's owner thread, which then reads that connection's sends itself.
#pragma once

#include <cstdint>

#include "platform/emulated/ipc/message_queue.h"
#include "platform/window.h"

namespace platform::emulated {

// Starts this process's listener for the current device, once per device.
bool EnsureListener();

// Delivers a send to a window of thread `thread` of another process and
// waits for the result, handling sends addressed to the waiting thread
// meanwhile. 0 when the process cannot be reached or ends first.
LResult SendToProcess(int pid, int64_t thread, const Msg& msg, ThreadQueue& waiter);
// Queues a message for a window of another process; false when it cannot
// be reached or the window has gone.
bool PostToProcess(int pid, const Msg& msg);

}  // namespace platform::emulated
