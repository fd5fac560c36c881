// Notifications to radio clients of other processes: each client listens on
// <device root>/run/ril-<client id>.sock while it is open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace platform::emulated {

// Receives (notification code, data) and queues it before the sender is
// answered.
using RilDelivery = std::function<void(uint32_t code, std::vector<uint8_t> data)>;

class RilListener {
 public:
  // Listens for the client's notifications until destroyed; a listener that
  // cannot bind is inert (the client then only hears its own process).
  RilListener(int64_t clientId, RilDelivery delivery);
  RilListener(const RilListener&) = delete;
  RilListener& operator=(const RilListener&) = delete;
  ~RilListener();

 private:
  std::filesystem::path m_path;
  int m_fd = -1;
  std::thread m_thread;
};

// Where a client listens; none without a device.
std::optional<std::filesystem::path> ClientSocketPath(int64_t clientId);

enum class RilSendOutcome { Delivered, Unreachable };

// Hands a notification to the listener of a client and waits until it is
// queued there.
RilSendOutcome SendRilNotification(int64_t clientId, uint32_t code, std::span<const uint8_t> data);

// The largest notification data passed between processes.
inline constexpr uint32_t kMaxRilData = 64 * 1024;

}  // namespace platform::emulated
