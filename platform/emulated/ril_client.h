// The emulated radio's side of a RIL connection: the client's row in the
// radio-client registry of device.db, and the radio thread that delivers its
// results and notifications in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ril.h"

namespace platform {

class RilClient {
 public:
  RilClient(int64_t id, RilResultCallback result, RilNotifyCallback notify, uint32_t param);
  RilClient(const RilClient&) = delete;
  RilClient& operator=(const RilClient&) = delete;
  // Delivers what is still queued, then stops the radio thread.
  ~RilClient();

  int64_t id() const { return m_id; }
  // A new command id of this client.
  RilHResult NextCommand() { return ++m_lastCommand; }
  // Queues a result for the radio thread.
  void PostResult(uint32_t code, RilHResult command, std::vector<uint8_t> data = {});
  // Queues a notification for the radio thread.
  void PostNotification(uint32_t code, std::vector<uint8_t> data = {});

 private:
  void Run();

  int64_t m_id;
  RilResultCallback m_result;
  RilNotifyCallback m_notify;
  uint32_t m_param;
  RilHResult m_lastCommand = 0;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_queue;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace platform
