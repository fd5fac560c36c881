// The messages kivmsgpeer answers, shared by the tests that drive it.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace kiv::test {

using LResultBits = platform::LResult;

// Returns lParam * 2.
constexpr uint32_t kPeerDouble = platform::WM_USER + 1;
// Sends kPeerDouble (lParam) to the window in wParam; returns its answer + 100.
constexpr uint32_t kPeerAskBack = platform::WM_USER + 2;
// Posted: sends kPeerDouble 1..lParam to the window in wParam, then
// kPeerDone with the sum of the answers.
constexpr uint32_t kPeerSendMany = platform::WM_USER + 5;
constexpr uint32_t kPeerDone = platform::WM_USER + 6;
// Returns how many messages with the number in wParam the peer has had.
constexpr uint32_t kPeerCount = platform::WM_USER + 7;
// Ends the peer at once, in the middle of the send.
constexpr uint32_t kPeerExitNow = platform::WM_USER + 8;
// Counted only; WM_CLOSE ends the peer with the count of these as exit code.
constexpr uint32_t kPeerTally = platform::WM_USER + 9;
// Opens a second window ("<title> 2") on a thread of its own; returns it.
// That window answers kPeerDouble, kPeerWaitHeld and kPeerRelease.
constexpr uint32_t kPeerOpenSecond = platform::WM_USER + 10;
// Posted to the first window: its thread waits until kPeerRelease.
constexpr uint32_t kPeerHold = platform::WM_USER + 11;
// Returns 1 once the first window's thread waits in kPeerHold.
constexpr uint32_t kPeerWaitHeld = platform::WM_USER + 12;
constexpr uint32_t kPeerRelease = platform::WM_USER + 13;
// Returns the seq of the last journal row the peer sees while it handles
// the send.
constexpr uint32_t kPeerLastJournalSeq = platform::WM_USER + 14;
// Returns what the peer sees while it handles the send: kLookSelfBusy when
// its own state is busy, kLookDeviceIdle when the device looks idle,
// kLookOtherBusy when the process with the host pid in wParam is busy.
constexpr uint32_t kPeerLook = platform::WM_USER + 15;
constexpr LResultBits kLookSelfBusy = 1;
constexpr LResultBits kLookDeviceIdle = 2;
constexpr LResultBits kLookOtherBusy = 4;
// Sends kPeerLook with its own pid to the window in wParam; returns the answer.
constexpr uint32_t kPeerRelayLook = platform::WM_USER + 16;
// Posts kPeerHold to its own first window; returns 1.
constexpr uint32_t kPeerPostHold = platform::WM_USER + 17;
// Sends kPeerPostHold to the window in wParam; once answered, returns 1 when
// the process with the host pid in lParam is busy.
constexpr uint32_t kPeerRelayHold = platform::WM_USER + 18;

}  // namespace kiv::test
