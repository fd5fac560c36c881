/*
 * Keeps connection requests as rows and switches the single packet-data connection on and off to
 * suit them. Establishing adds a request and, unless it is marked disabled, marks the connection
 * connected; the row's id becomes the caller's handle. Releasing deletes that row and may
 * disconnect once no requests are left. Each of the two does its changes in one transaction, after
 * writing its journal line.
 */
#include "platform/connmgr.h"

#include <string>

#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/data_connections.h"
#include "platform/journal.h"
#include "platform/ras.h"

namespace platform {

namespace {

using emulated::Hex;

constexpr const char* kService = "connmgr";

// The destination must be a GUID in text form: 32 hex digits, 4 hyphens and 2 braces make 38
// characters. Just the length and the braces are checked, not the digits.
bool Valid(const ConnMgrConnectionInfo& info) {
  return info.size == 64 && (info.params & CONNMGR_PARAM_GUIDDESTNET) != 0 &&
         info.destinationNetwork.size() == 38 && info.destinationNetwork.front() == u'{' &&
         info.destinationNetwork.back() == u'}';
}

// The request brings the packet-data connection up when it is not.
void Connect(const emulated::DbSession& db) {
  // The entry is the conflict key, so a repeated request updates the state of the existing row
  // instead of adding a second connection.
  db.Prepare(
        "INSERT INTO ras_connection(entry, device_type, device_name, state) "
        "VALUES (?, 'CELLULAR', 'Cellular Line', ?) "
        "ON CONFLICT(entry) DO UPDATE SET state = excluded.state")
      .Bind(1, emulated::kPacketDataEntry)
      .Bind(2, int64_t{RASCS_Connected})
      .Run();
}

}  // namespace

std::optional<ConnectionHandle> ConnMgrEstablishConnection(const ConnMgrConnectionInfo& info) {
  Journal(kService, "ConnMgrEstablishConnection " + WideToMultiByte(info.destinationNetwork) + " " +
                        Hex(info.params) + " " + Hex(info.flags) + " " + Hex(info.priority) + " " +
                        std::to_string(info.exclusive) + " " + std::to_string(info.disabled));
  if (!Valid(info)) {
    return std::nullopt;
  }
  std::optional<emulated::DbSession> db = emulated::OpenDataConnections();
  if (!db) {
    return std::nullopt;
  }
  emulated::Transaction transaction(*db);
  bool added = db->Prepare(
                     "INSERT INTO connection_request(destination, flags, priority, requester, "
                     "requested) VALUES (?, ?, ?, ?, ?)")
                   .Bind(1, WideToMultiByte(info.destinationNetwork))
                   .Bind(2, int64_t{info.flags})
                   .Bind(3, int64_t{info.priority})
                   .Bind(4, static_cast<int64_t>(emulated::CurrentHostPid()))
                   .Bind(5, static_cast<int64_t>(emulated::DeviceNow()))
                   .Run();
  // Read before Connect runs, because its own insert can replace the session's last row id and the
  // caller would get a wrong handle.
  int64_t id = db->LastInsertId();
  if (info.disabled == false) {
    Connect(*db);
  }
  // A handle is returned only when the request row was both inserted and committed.
  if (!added || !transaction.Commit()) {
    return std::nullopt;
  }
  return static_cast<ConnectionHandle>(id);
}

bool ConnMgrReleaseConnection(ConnectionHandle handle, int32_t cache) {
  Journal(kService, "ConnMgrReleaseConnection " + std::to_string(static_cast<int64_t>(handle)) +
                        " " + std::to_string(cache));
  std::optional<emulated::DbSession> db = emulated::OpenDataConnections();
  if (!db) {
    return false;
  }
  emulated::Transaction transaction(*db);
  db->Prepare("DELETE FROM connection_request WHERE id = ?")
      .Bind(1, static_cast<int64_t>(handle))
      .Run();
  // No deleted row means the handle is unknown or already released, so the connection stays
  // untouched.
  if (db->Changes() == 0) {
    return false;
  }
  emulated::Statement left = db->Prepare("SELECT count(*) FROM connection_request");
  // With two requests open, the first release counts one left and keeps the connection up; the
  // second, with cache 0, counts none and disconnects. A nonzero cache leaves it up even then.
  if (cache == 0 && left.Next() && left.Int(0) == 0) {
    db->Prepare("UPDATE ras_connection SET state = ? WHERE entry = ?")
        .Bind(1, int64_t{RASCS_Disconnected})
        .Bind(2, emulated::kPacketDataEntry)
        .Run();
  }
  return transaction.Commit();
}

}  // namespace platform
