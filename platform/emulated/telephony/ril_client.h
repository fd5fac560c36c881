// The emulated radio's side of a RIL connection: the client's row in the
// radio-client registry of device.db, the radio thread that delivers its
// results and notifications in order, and the socket on which other
// processes reach it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/emulated/telephony/ril_socket.h"
#include "platform/ril.h"

namespace platform {

class RilClient {
 public:
  RilClient(int64_t id, RilResultCallback result, RilNotifyCallback notify, uint32_t param);
  RilClient(const RilClient&) = delete;
  RilClient& operator=(const RilClient&) = delete;
  ~RilClient();
  // Delivers what is still queued, then stops the radio thread; once only.
  void Close();

  int64_t id() const { return m_id; }
  // A new command id of this client.
  RilHResult NextCommand() { return ++m_lastCommand; }
  // Queues a result for the radio thread.
  void PostResult(uint32_t code, RilHResult command, std::vector<uint8_t> data = {});
  // Queues a notification for the radio thread.
  void PostNotification(uint32_t code, std::vector<uint8_t> data = {});
  // Waits until the radio thread has delivered everything queued, including
  // what its callbacks queue meanwhile (returns at once on that thread).
  void Flush();

 private:
  // What the radio thread shares with the client; it outlives a client that
  // is closed from its own callback.
  struct Channel {
    RilResultCallback result;
    RilNotifyCallback notify;
    uint32_t param = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    bool delivering = false;
    bool finished = false;
    int doneFd = -1;  // readable once the radio thread has ended
  };
  static void Run(const std::shared_ptr<Channel>& channel);
  void Post(std::function<void()> delivery);
  void WaitForRadioThread();

  int64_t m_id;
  std::atomic<RilHResult> m_lastCommand{0};
  std::shared_ptr<Channel> m_channel;
  std::thread m_thread;
  std::unique_ptr<emulated::RilListener> m_listener;
};

}  // namespace platform
