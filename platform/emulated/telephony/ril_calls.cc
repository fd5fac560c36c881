/*
 * Holds the state of the device's one call and its serving cell in the database, where every
 * process sees the same values, and tells the radio clients about call changes. A call event first
 * has to pass Transition, then updates the caller or ring count where needed, and only then is
 * journaled and broadcast. A broadcast walks the client rows, posts directly to clients of this
 * process and uses a socket for the others. The map of local clients is shared between threads and
 * guarded by its mutex.
 */
#include "platform/emulated/telephony/ril_calls.h"

#include <initializer_list>
#include <map>
#include <mutex>

#include "platform/codepage.h"
#include "platform/emulated/ipc/daemon_poke.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/ril_client.h"
#include "platform/emulated/telephony/ril_socket.h"
#include "platform/journal.h"
#include "platform/ril.h"

namespace platform::emulated {

namespace {

constexpr const char* kService = "radio";

// The pointers are not owned. A client must leave the map before it is destroyed, which
// RilClient::Close sees to.
struct LocalClients {
  std::mutex mutex;
  std::map<int64_t, RilClient*> byId;
};

// Never destroyed: radio threads may still deliver while the process exits.
LocalClients& Locals() {
  static LocalClients* locals = new LocalClients;
  return *locals;
}

// Compares with the names CallStateName gives, so reading and writing cannot drift apart. A new
// state must be added to this list too, or it would be read back as Idle.
std::optional<CallState> ParseCallState(std::string_view text) {
  for (CallState state :
       {CallState::Idle, CallState::Incoming, CallState::Dialing, CallState::Connected}) {
    if (text == CallStateName(state)) {
      return state;
    }
  }
  return std::nullopt;
}

// Moves the call to `next` when it is in one of `from`, atomically against
// other processes.
bool Transition(std::initializer_list<CallState> from, CallState next) {
  std::optional<DbSession> db = OpenDeviceDb();
  if (!db) {
    return false;
  }
  // Opened before the state is read, so that the check and the write belong to one transaction.
  // Otherwise another process could change the call between them.
  Transaction transaction(*db);
  CallState now = CurrentCallState();
  for (CallState allowed : from) {
    if (now == allowed) {
      return WriteMeta(kMetaCallState, CallStateName(next)) && transaction.Commit();
    }
  }
  return false;
}

// An empty number leaves both address flags unset, which is how a withheld caller is reported. The
// copy stops one short of the array's length because it adds no terminator itself.
std::vector<uint8_t> CallerIdData(std::u16string_view number) {
  RilRemotePartyInfo info;
  if (!number.empty()) {
    info.params = RIL_PARAM_RPI_ADDRESS;
    info.address.params = RIL_PARAM_A_ADDRESS;
    number.copy(info.address.address, MAXLENGTH_ADDRESS - 1);
  }
  return RilBytes(info);
}

struct ClientRow {
  int64_t id;
  int pid;
  uint32_t classes;
};

void DropClient(int64_t id) {
  if (std::optional<DbSession> db = OpenDeviceDb()) {
    db->Prepare("DELETE FROM radio_client WHERE id = ?").Bind(1, id).Run();
  }
  if (std::optional<std::filesystem::path> socket = ClientSocketPath(id)) {
    std::error_code error;
    // The error code form does not throw, and a socket file that is already gone is no error.
    std::filesystem::remove(*socket, error);
  }
}

// The clients whose process still runs; those of ended (or killed)
// processes are dropped on sight.
std::vector<ClientRow> ClientRows() {
  std::vector<ClientRow> rows;
  std::vector<int64_t> gone;
  if (std::optional<DbSession> db = OpenDeviceDb()) {
    Statement query =
        db->Prepare("SELECT id, pid, notification_classes, start_time FROM radio_client");
    while (query.Next()) {
      ClientRow row{query.Int(0), static_cast<int>(query.Int(1)),
                    static_cast<uint32_t>(query.Int(2))};
      // A living pid is not enough: the start time must match too, or a new process with a reused
      // pid would keep a dead client's row.
      if (IsHostProcessAlive(row.pid, query.Int(3))) {
        rows.push_back(row);
      } else {
        gone.push_back(row.id);
      }
    }
  }
  // Dropped only after the query and its session have ended, since DropClient opens a session of
  // its own.
  for (int64_t id : gone) {
    DropClient(id);
  }
  return rows;
}

bool PostLocally(int64_t id, uint32_t code, std::span<const uint8_t> data) {
  LocalClients& locals = Locals();
  // Held while posting, so that a client closing on another thread cannot be destroyed in the
  // meantime.
  std::lock_guard lock(locals.mutex);
  auto found = locals.byId.find(id);
  if (found == locals.byId.end()) {
    return false;
  }
  // The data is copied because the caller's buffer may be gone when the radio thread delivers it.
  found->second->PostNotification(code, std::vector<uint8_t>(data.begin(), data.end()));
  return true;
}

void Broadcast(uint32_t code, std::span<const uint8_t> data, const std::string& journalLine) {
  Journal(kService, journalLine);
  BroadcastNotification(code, data);
}

}  // namespace

const char* CallStateName(CallState state) {
  switch (state) {
    case CallState::Incoming:
      return "incoming";
    case CallState::Dialing:
      return "dialing";
    case CallState::Connected:
      return "connected";
    case CallState::Idle:
      break;
  }
  return "idle";
}

CallState CurrentCallState() {
  // A missing or unknown value counts as Idle.
  return ParseCallState(ReadMeta(kMetaCallState).value_or("")).value_or(CallState::Idle);
}

void BroadcastNotification(uint32_t code, std::span<const uint8_t> data) {
  // The upper half of a code is its class bit. 0x80001 gives 0x80000, which a client with classes
  // 0x80FF0000 receives and one with only 0x10000 does not.
  const uint32_t codeClass = code & 0xFFFF0000u;
  for (const ClientRow& row : ClientRows()) {
    if ((row.classes & codeClass) == 0 || PostLocally(row.id, code, data)) {
      continue;
    }
    // A client that is still binding its socket is skipped.
    SendRilNotification(row.id, code, data);
  }
}

bool InjectIncomingCall(std::u16string_view number) {
  if (!Transition({CallState::Idle}, CallState::Incoming)) {
    return false;
  }
  // Cut once here, so the stored caller, the notification and the journal agree on the number.
  std::u16string kept(number.substr(0, MAXLENGTH_ADDRESS - 1));
  WriteMeta(kMetaCaller, WideToMultiByte(kept));
  // The notification below is the first ring, so the count starts at 1 and the next InjectRing
  // makes it 2.
  WriteMetaNumber(kMetaRings, 1);
  Broadcast(RIL_NOTIFY_RING, {}, "RIL_NOTIFY_RING");
  Broadcast(RIL_NOTIFY_CALLERID, CallerIdData(kept), "RIL_NOTIFY_CALLERID " + JournalWord(kept));
  PokeDaemon();  // it rings on from here
  return true;
}

bool InjectRing() {
  if (CurrentCallState() != CallState::Incoming) {
    return false;
  }
  WriteMetaNumber(kMetaRings, ReadMetaNumber(kMetaRings, 0) + 1);
  Broadcast(RIL_NOTIFY_RING, {}, "RIL_NOTIFY_RING");
  PokeDaemon();  // the next ring is counted from this one
  return true;
}

bool InjectDial(std::u16string_view number) {
  if (!Transition({CallState::Idle}, CallState::Dialing)) {
    return false;
  }
  std::u16string kept(number.substr(0, MAXLENGTH_ADDRESS - 1));
  WriteMeta(kMetaCaller, WideToMultiByte(kept));
  Broadcast(RIL_NOTIFY_DIAL, {}, "RIL_NOTIFY_DIAL " + JournalWord(kept));
  return true;
}

// Serves an answered incoming call and an accepted outgoing one alike. The caller's number is kept
// while connected.
bool ConnectCall() {
  if (!Transition({CallState::Incoming, CallState::Dialing}, CallState::Connected)) {
    return false;
  }
  Broadcast(RIL_NOTIFY_CONNECT, {}, "RIL_NOTIFY_CONNECT");
  return true;
}

// An idle call is refused, so hanging up twice sends one notification. Caller and rings are
// cleared before clients hear of the end.
bool DisconnectCall() {
  if (!Transition({CallState::Incoming, CallState::Dialing, CallState::Connected},
                  CallState::Idle)) {
    return false;
  }
  WriteMeta(kMetaCaller, "");
  WriteMetaNumber(kMetaRings, 0);
  Broadcast(RIL_NOTIFY_DISCONNECT, {}, "RIL_NOTIFY_DISCONNECT");
  return true;
}

bool SetServingCell(uint32_t lac, uint32_t cellId) {
  Journal(kService, "SetServingCell " + std::to_string(lac) + " " + std::to_string(cellId));
  return WriteMetaNumber(kMetaCellLac, lac) && WriteMetaNumber(kMetaCellId, cellId);
}

std::optional<ServingCell> CurrentServingCell() {
  int64_t lac = ReadMetaNumber(kMetaCellLac, -1);
  int64_t cellId = ReadMetaNumber(kMetaCellId, -1);
  // A cell counts as set only when both values are stored. Any 32-bit value fits the 64-bit number
  // without turning negative, so -1 can mean missing.
  if (lac < 0 || cellId < 0) {
    return std::nullopt;
  }
  return ServingCell{static_cast<uint32_t>(lac), static_cast<uint32_t>(cellId)};
}

void AddLocalClient(RilClient* client) {
  std::lock_guard lock(Locals().mutex);
  Locals().byId[client->id()] = client;
}

void RemoveLocalClient(RilClient* client) {
  std::lock_guard lock(Locals().mutex);
  auto found = Locals().byId.find(client->id());
  // Adding a client with the same id replaces the entry, so it is erased only if it still points
  // to this client.
  if (found != Locals().byId.end() && found->second == client) {
    Locals().byId.erase(found);
  }
}

// Goes through ClientRows, so listing the clients also removes those whose process has ended.
std::vector<std::string> DescribeClients() {
  std::vector<std::string> lines;
  for (const ClientRow& row : ClientRows()) {
    lines.push_back(std::to_string(row.id) + " " + std::to_string(row.pid) + " " +
                    Hex(row.classes));
  }
  return lines;
}

}  // namespace platform::emulated
