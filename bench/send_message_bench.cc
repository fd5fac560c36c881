// Round trip of a synchronous send to a window of another thread and of
// another process (kivmsgpeer, built by the multiprocess_tests target), and
// the floor under the latter: a bare Unix-socket round trip between two
// processes.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <future>
#include <thread>

#include "bench/bench_device.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/window.h"
#include "tests/support/peer_messages.h"
#include "tests/support/peer_process.h"

namespace kiv::bench {
namespace {

void BM_CrossProcessSendMessage(benchmark::State& state) {
  BenchDevice();
  test::PeerProcess peer("Bench Peer");
  platform::LParam value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::SendMessage(peer.hwnd(), test::kPeerDouble, 0, ++value));
  }
}
BENCHMARK(BM_CrossProcessSendMessage)->UseRealTime();

// The same from a process whose device calls gather in bursts, as a
// program's do.
void BM_CrossProcessSendMessageInBurst(benchmark::State& state) {
  BenchDevice();
  test::PeerProcess peer("Bench Peer");
  platform::emulated::EnableCallBursts();
  platform::LParam value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::SendMessage(peer.hwnd(), test::kPeerDouble, 0, ++value));
  }
  platform::emulated::EndCallBursts();
}
BENCHMARK(BM_CrossProcessSendMessageInBurst)->UseRealTime();

// The same from a program's message loop, as a program sends while it
// handles a message: its calls burst, and its state file says busy.
void BM_CrossProcessSendMessageFromLoop(benchmark::State& state) {
  BenchDevice();
  test::PeerProcess peer("Bench Peer");
  platform::emulated::EnableCallBursts();
  platform::PostThreadMessage(platform::WM_USER, 0, 0);
  platform::Msg msg;
  platform::GetMessage(msg);  // in the loop now, handling msg
  platform::LParam value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::SendMessage(peer.hwnd(), test::kPeerDouble, 0, ++value));
  }
  platform::PostQuitMessage(0);
  platform::GetMessage(msg);
  platform::emulated::EndCallBursts();
  platform::emulated::LeaveDeviceActivity();  // counts no longer in the device's idleness
}
BENCHMARK(BM_CrossProcessSendMessageFromLoop)->UseRealTime();

void BM_CrossThreadSendMessage(benchmark::State& state) {
  BenchDevice();
  std::promise<platform::Hwnd> made;
  std::thread owner([&made] {
    made.set_value(platform::CreateWindow(platform::WindowParams{
        u"Bench",
        u"Bench Thread",
        0,
        platform::Hwnd::None,
        {},
        [](platform::Hwnd hwnd, uint32_t message, platform::WParam, platform::LParam lParam) {
          if (message == platform::WM_CLOSE) {
            platform::DestroyWindow(hwnd);
            platform::PostQuitMessage(0);
          }
          return lParam * 2;
        }}));
    platform::Msg msg;
    while (platform::GetMessage(msg)) {
      platform::DispatchMessage(msg);
    }
  });
  platform::Hwnd hwnd = made.get_future().get();
  platform::LParam value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::SendMessage(hwnd, test::kPeerDouble, 0, ++value));
  }
  platform::PostMessage(hwnd, platform::WM_CLOSE, 0, 0);
  owner.join();
}
BENCHMARK(BM_CrossThreadSendMessage)->UseRealTime();

// One small message each way between two processes over a socket pair,
// the child echoing what it reads until the parent closes its end.
void BM_SocketRoundTrip(benchmark::State& state) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  std::array<char, 32> message{};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    while (
        ::read(ends[1], message.data(), message.size()) == static_cast<ssize_t>(message.size()) &&
        ::write(ends[1], message.data(), message.size()) == static_cast<ssize_t>(message.size())) {
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  for (auto _ : state) {
    if (::write(ends[0], message.data(), message.size()) != static_cast<ssize_t>(message.size()) ||
        ::read(ends[0], message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
      state.SkipWithError("the echo broke off");
      break;
    }
  }
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
}
BENCHMARK(BM_SocketRoundTrip)->UseRealTime();

}  // namespace
}  // namespace kiv::bench
