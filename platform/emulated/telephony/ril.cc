/*
 * Gives each radio client a registry row, a thread that runs its callbacks one at a time, and a
 * listener for notifications from elsewhere. A request writes its journal line, checks the handle
 * and its arguments, works on the device state and queues a result under a fresh command id, which
 * it also returns. The callback therefore runs on the radio thread and may come before the request
 * has returned. The row is made before the client, which needs its id, and is deleted after the
 * client has closed.
 */
#include "platform/ril.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/message_queue.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/emulated/telephony/ril_calls.h"
#include "platform/emulated/telephony/ril_client.h"
#include "platform/journal.h"

namespace platform {

namespace {

using emulated::Hex;

// This is 0x80070057 read as a signed 32-bit number: 2147942487 - 4294967296. Being negative, it
// cannot be mistaken for a command id, as those count up from 1.
constexpr RilHResult kInvalidArg = -2147024809;  // E_INVALIDARG
constexpr const char* kService = "radio";

// AUTOINCREMENT keeps SQLite from handing out the id of a deleted row again, so a closed client's
// id does not come to mean a newer client.
const char* kRegistrySchema = R"sql(
CREATE TABLE IF NOT EXISTS radio_client(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pid INTEGER NOT NULL,
  port INTEGER NOT NULL,
  notification_classes INTEGER NOT NULL,
  param INTEGER NOT NULL,
  opened INTEGER NOT NULL,
  start_time INTEGER NOT NULL DEFAULT -1))sql";

// The table as devices made before clients kept their start time have it.
void AddStartColumn(const emulated::DbSession& db) {
  // A probe that reads no rows: the statement fails when the column is missing, and that failure
  // triggers the ALTER. CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so it cannot
  // add the column.
  if (!db.Prepare("SELECT start_time FROM radio_client LIMIT 0").Run()) {
    db.Exec("ALTER TABLE radio_client ADD COLUMN start_time INTEGER NOT NULL DEFAULT -1");
  }
}

void UnregisterClient(int64_t id) {
  if (std::optional<emulated::DbSession> db = emulated::OpenDeviceDb()) {
    db->Prepare("DELETE FROM radio_client WHERE id = ?").Bind(1, id).Run();
  }
}

std::optional<int64_t> RegisterClient(uint32_t port, uint32_t classes, uint32_t param) {
  std::optional<emulated::DbSession> db = emulated::OpenDeviceDb();
  if (!db || !db->Exec(kRegistrySchema)) {
    return std::nullopt;
  }
  AddStartColumn(*db);
  bool added = db->Prepare(
                     "INSERT INTO radio_client(pid, port, notification_classes, param, opened, "
                     "start_time) VALUES (?, ?, ?, ?, ?, ?)")
                   .Bind(1, static_cast<int64_t>(emulated::CurrentHostPid()))
                   .Bind(2, int64_t{port})
                   .Bind(3, int64_t{classes})
                   .Bind(4, int64_t{param})
                   .Bind(5, static_cast<int64_t>(emulated::DeviceNow()))
                   .Bind(6, emulated::CurrentProcessStartTime())
                   .Run();
  if (!added) {
    return std::nullopt;
  }
  return db->LastInsertId();
}

}  // namespace

RilClient::RilClient(int64_t id, RilResultCallback result, RilNotifyCallback notify, uint32_t param)
    : m_id(id), m_channel(std::make_shared<Channel>()) {
  m_channel->result = std::move(result);
  m_channel->notify = std::move(notify);
  m_channel->param = param;
  m_channel->doneFd = ::eventfd(0, EFD_CLOEXEC);
  // The thread starts only after the channel is filled in, since it reads the callbacks without
  // the lock. It holds its own reference to the channel and not to this object, which may be
  // destroyed first.
  m_thread = std::thread([channel = m_channel] { Run(channel); });
  emulated::AddLocalClient(this);
  m_listener =
      std::make_unique<emulated::RilListener>(id, [this](uint32_t code, std::vector<uint8_t> data) {
        PostNotification(code, std::move(data));
      });
}

RilClient::~RilClient() {
  Close();
}

void RilClient::Close() {
  // The thread stops being joinable once joined or detached, which makes a second call, such as
  // the destructor's, do nothing.
  if (!m_thread.joinable()) {
    return;
  }
  // The sources of notifications are cut off before stopping is set, so they add nothing more
  // while the queue drains.
  emulated::RemoveLocalClient(this);
  m_listener.reset();
  {
    std::lock_guard lock(m_channel->mutex);
    m_channel->stopping = true;
  }
  m_channel->wake.notify_all();
  // A callback that closes its own connection must not wait for itself.
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
  } else {
    WaitForRadioThread();
    m_thread.join();
    // Closed only after the join, because the radio thread writes to it as its last act.
    if (m_channel->doneFd >= 0) {
      ::close(m_channel->doneFd);
    }
  }
}

// A callback may be sending to a window of the closing thread; that send is
// served meanwhile, or the two threads would wait for each other.
void RilClient::WaitForRadioThread() {
  std::shared_ptr<emulated::ThreadQueue> queue = emulated::FindQueue(emulated::CurrentHostThread());
  // Without a message queue there are no sends to serve, and the plain join in Close is enough.
  if (!queue || m_channel->doneFd < 0) {
    return;
  }
  for (;;) {
    {
      std::lock_guard lock(m_channel->mutex);
      if (m_channel->finished) {
        return;
      }
    }
    if (std::shared_ptr<emulated::SendRequest> send = queue->TakeSend()) {
      emulated::HandleSend(*send);
      continue;
    }
    // Nothing reads the eventfd, so it stays readable once written. A radio thread that finishes
    // between the check above and this wait still ends the wait.
    queue->WaitForWakeOrFd(m_channel->doneFd);
  }
}

void RilClient::Post(std::function<void()> delivery) {
  // The process counts as busy until the callback has run.
  auto busy = std::make_shared<emulated::BusyScope>();
  std::lock_guard lock(m_channel->mutex);
  m_channel->queue.push_back([delivery = std::move(delivery), busy] { delivery(); });
  m_channel->wake.notify_all();
}

void RilClient::PostResult(uint32_t code, RilHResult command, std::vector<uint8_t> data) {
  // A raw pointer, since a shared one held in the channel's own queue would form a cycle. It stays
  // valid because the radio thread keeps the channel alive while it runs deliveries.
  Post([channel = m_channel.get(), code, command, data = std::move(data)] {
    if (channel->result) {
      channel->result(code, command, data, channel->param);
    }
  });
}

void RilClient::PostNotification(uint32_t code, std::vector<uint8_t> data) {
  Post([channel = m_channel.get(), code, data = std::move(data)] {
    if (channel->notify) {
      channel->notify(code, data, channel->param);
    }
  });
}

void RilClient::Flush() {
  if (m_thread.get_id() == std::this_thread::get_id()) {
    return;
  }
  std::unique_lock lock(m_channel->mutex);
  // An entry leaves the queue before it runs, so an empty queue alone would end the wait during
  // the last callback; delivering covers that gap. The finished flag releases waiters when the
  // thread has ended.
  m_channel->wake.wait(lock, [this] {
    return m_channel->finished || (m_channel->queue.empty() && !m_channel->delivering);
  });
}

void RilClient::Run(const std::shared_ptr<Channel>& channel) {
  std::unique_lock lock(channel->mutex);
  for (;;) {
    channel->wake.wait(lock, [&channel] { return channel->stopping || !channel->queue.empty(); });
    // Stopping alone does not end the loop: with three deliveries queued, all three run first,
    // along with any their callbacks add. The finished flag is set under the lock and before the
    // eventfd is written, so a woken closer finds it true.
    if (channel->queue.empty()) {
      channel->finished = true;
      if (channel->doneFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(channel->doneFd, &one, sizeof one);
      }
      return;
    }
    std::function<void()> next = std::move(channel->queue.front());
    channel->queue.pop_front();
    channel->delivering = true;
    // The callback runs unlocked, as it may itself post, make requests or close the connection,
    // each of which takes this mutex.
    lock.unlock();
    next();
    lock.lock();
    channel->delivering = false;
    channel->wake.notify_all();
  }
}

RilHandle::RilHandle(std::unique_ptr<RilClient> client) : m_client(std::move(client)) {}
RilHandle::RilHandle(RilHandle&&) noexcept = default;

RilHandle& RilHandle::operator=(RilHandle&& other) noexcept {
  if (this != &other) {
    // The connection held so far is closed and its row deleted before the other's is taken over;
    // self-assignment must skip this or it would close the connection being kept.
    RIL_Deinitialize(*this);
    m_client = std::move(other.m_client);
  }
  return *this;
}

RilHandle::~RilHandle() {
  // A handle that was moved from or already deinitialized holds no client, so this returns without
  // a journal line.
  RIL_Deinitialize(*this);
}

std::optional<RilHandle> RIL_Initialize(uint32_t port, RilResultCallback result,
                                        RilNotifyCallback notify, uint32_t notificationClasses,
                                        uint32_t param) {
  Journal(kService, "RIL_Initialize " + std::to_string(port) + " " + Hex(notificationClasses) +
                        " " + Hex(param));
  std::optional<int64_t> id =
      port == 0 ? std::nullopt : RegisterClient(port, notificationClasses, param);
  if (!id) {
    return std::nullopt;
  }
  return RilHandle(std::make_unique<RilClient>(*id, std::move(result), std::move(notify), param));
}

RilHResult RIL_SetEquipmentState(RilHandle& handle, uint32_t state) {
  Journal(kService, "RIL_SetEquipmentState " + std::to_string(state));
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  if (state < RIL_EQSTATE_MINIMUM || state > 5) {
    return kInvalidArg;
  }
  emulated::SetEquipmentState(state);
  RilHResult command = client->NextCommand();
  // Posted after the state is stored, so the callback already sees the new one.
  client->PostResult(RIL_RESULT_OK, command);
  return command;
}

RilHResult RIL_RegisterOnNetwork(RilHandle& handle, uint32_t selectionMode) {
  Journal(kService, "RIL_RegisterOnNetwork " + std::to_string(selectionMode));
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  RilHResult command = client->NextCommand();
  // Without a working radio the network cannot be reached.
  bool radioOn = emulated::EquipmentState() == RIL_EQSTATE_FULL;
  if (radioOn) {
    emulated::WriteMeta(emulated::kMetaNetwork,
                        selectionMode == RIL_OPSELMODE_AUTOMATIC ? "automatic" : "manual");
  }
  // With the radio off the call still returns a command id; the failure arrives through the result
  // callback, and the stored selection is unchanged.
  client->PostResult(radioOn ? RIL_RESULT_OK : RIL_RESULT_ERROR, command);
  return command;
}

RilHResult RIL_Deinitialize(RilHandle& handle) {
  if (!handle.m_client) {
    return RIL_E_FAIL;
  }
  Journal(kService, "RIL_Deinitialize");
  // Callbacks still being delivered may use the handle until then.
  handle.m_client->Close();
  // Emptying the handle makes a later call fail instead of closing twice. When this runs inside
  // the client's own callback, Close has detached the thread, which goes on with its channel after
  // the client is destroyed here.
  std::unique_ptr<RilClient> client = std::move(handle.m_client);
  int64_t id = client->id();
  client.reset();
  UnregisterClient(id);
  return 0;
}

RilHResult RIL_GetCellTowerInfo(RilHandle& handle) {
  Journal(kService, "RIL_GetCellTowerInfo");
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  RilHResult command = client->NextCommand();
  std::optional<emulated::ServingCell> cell = emulated::CurrentServingCell();
  // Without a radio or a network there is no serving cell.
  if (!cell || emulated::EquipmentState() != RIL_EQSTATE_FULL) {
    client->PostResult(RIL_RESULT_ERROR, command);
    return command;
  }
  RilCellTowerInfo info;
  // The flags name the fields that are filled in, here just the area code and the cell id.
  info.params = RIL_PARAM_CTI_LOCATIONAREACODE | RIL_PARAM_CTI_CELLID;
  info.locationAreaCode = cell->lac;
  info.cellId = cell->cellId;
  client->PostResult(RIL_RESULT_OK, command, RilBytes(info));
  return command;
}

RilHResult RIL_GetCallList(RilHandle& handle) {
  Journal(kService, "RIL_GetCallList");
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  RilHResult command = client->NextCommand();
  std::vector<uint8_t> calls;
  uint32_t status = 0;
  switch (emulated::CurrentCallState()) {
    case emulated::CallState::Incoming:
      status = RIL_CALLSTAT_INCOMING;
      break;
    case emulated::CallState::Dialing:
      status = RIL_CALLSTAT_DIALING;
      break;
    case emulated::CallState::Connected:
      status = RIL_CALLSTAT_ACTIVE;
      break;
    case emulated::CallState::Idle:
      break;
  }
  if (status != 0) {
    RilCallInfo info;
    info.params = RIL_PARAM_CI_STATUS;
    info.id = 1;
    info.status = status;
    calls = RilBytes(info);
  }
  // An idle radio is a success with empty data, not an error. Otherwise the data is a single
  // record, with id 1.
  client->PostResult(RIL_RESULT_OK, command, calls);
  return command;
}

RilHResult RIL_DevSpecific(RilHandle& handle, std::span<const uint8_t> params) {
  std::string words;
  // The bytes are recorded before any check, so refused commands are in the journal too. Command
  // 26 in little-endian order appears as 0x1A 0x0 0x0 0x0.
  for (uint8_t byte : params) {
    words += " " + Hex(byte);
  }
  Journal(kService, "RIL_DevSpecific" + words);
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  // The vendor's two commands: cell reporting on (26) and off (27).
  uint32_t number = 0;
  if (params.size() != sizeof number) {
    return kInvalidArg;
  }
  // Copied because the byte span need not be aligned for a 32-bit read; the size check above
  // ensures exactly four bytes.
  std::memcpy(&number, params.data(), sizeof number);
  if (number != 26 && number != 27) {
    return kInvalidArg;
  }
  emulated::WriteMeta(emulated::kMetaCellReporting, number == 26 ? "on" : "off");
  RilHResult command = client->NextCommand();
  client->PostResult(RIL_RESULT_OK, command);
  return command;
}

RilHResult RIL_Answer(RilHandle& handle) {
  Journal(kService, "RIL_Answer");
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  RilHResult command = client->NextCommand();
  bool answered =
      emulated::CurrentCallState() == emulated::CallState::Incoming && emulated::ConnectCall();
  client->PostResult(answered ? RIL_RESULT_OK : RIL_RESULT_ERROR, command);
  return command;
}

RilHResult RIL_Hangup(RilHandle& handle) {
  Journal(kService, "RIL_Hangup");
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  RilHResult command = client->NextCommand();
  // The call state decides: when it allows no hang-up, the client gets an error result under a
  // valid command id.
  bool ended = emulated::DisconnectCall();
  client->PostResult(ended ? RIL_RESULT_OK : RIL_RESULT_ERROR, command);
  return command;
}

RilHResult RIL_SetAudioDevices(RilHandle& handle, const RilAudioDevices& devices) {
  Journal(kService, "RIL_SetAudioDevices " + std::to_string(devices.txDevice) + " " +
                        std::to_string(devices.rxDevice));
  RilClient* client = handle.client();
  if (client == nullptr) {
    return RIL_E_FAIL;
  }
  // Both devices share one row, transmit first: devices 1 and 2 are stored as "1 2".
  emulated::WriteMeta(emulated::kMetaAudioDevices,
                      std::to_string(devices.txDevice) + " " + std::to_string(devices.rxDevice));
  RilHResult command = client->NextCommand();
  client->PostResult(RIL_RESULT_OK, command);
  return command;
}

}  // namespace platform
