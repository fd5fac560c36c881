/*
 * Lists, queries and hangs up the connections in the ras_connection table, the one that the
 * connection manager fills. A handle is the id of a row, and calls share nothing but the database.
 * Each call is journaled before the database is opened.
 */
#include "platform/ras.h"

#include <string>

#include "platform/codepage.h"
#include "platform/emulated/telephony/data_connections.h"
#include "platform/journal.h"

namespace platform {

namespace {

constexpr const char* kService = "ras";

std::string HandleText(RasConnHandle handle) {
  return std::to_string(static_cast<int64_t>(handle));
}

}  // namespace

std::vector<RasConn> RasEnumConnections() {
  Journal(kService, "RasEnumConnections");
  std::vector<RasConn> connections;
  std::optional<emulated::DbSession> db = emulated::OpenDataConnections();
  if (!db) {
    return connections;
  }
  // Rows stay in the table after a hang-up, so the state filter is what hides closed connections.
  // A failed open also gives an empty list.
  emulated::Statement query =
      db->Prepare("SELECT id, entry FROM ras_connection WHERE state = ? ORDER BY id");
  query.Bind(1, int64_t{RASCS_Connected});
  while (query.Next()) {
    connections.push_back(
        RasConn{static_cast<RasConnHandle>(query.Int(0)), MultiByteToWide(query.Text(1))});
  }
  return connections;
}

std::optional<RasConnStatus> RasGetConnectStatus(RasConnHandle handle) {
  Journal(kService, "RasGetConnectStatus " + HandleText(handle));
  std::optional<emulated::DbSession> db = emulated::OpenDataConnections();
  if (!db) {
    return std::nullopt;
  }
  emulated::Statement query =
      db->Prepare("SELECT state, device_type, device_name FROM ras_connection WHERE id = ?");
  query.Bind(1, static_cast<int64_t>(handle));
  // No row means an unknown handle. A connection that was hung up still has its row and reports
  // the disconnected state.
  if (!query.Next()) {
    return std::nullopt;
  }
  return RasConnStatus{static_cast<uint32_t>(query.Int(0)), 0, MultiByteToWide(query.Text(1)),
                       MultiByteToWide(query.Text(2))};
}

bool RasHangUp(RasConnHandle handle) {
  Journal(kService, "RasHangUp " + HandleText(handle));
  std::optional<emulated::DbSession> db = emulated::OpenDataConnections();
  if (!db) {
    return false;
  }
  // Only the state changes here; open rows in connection_request stay, and a later connect for the
  // entry reuses this row.
  db->Prepare("UPDATE ras_connection SET state = ? WHERE id = ?")
      .Bind(1, int64_t{RASCS_Disconnected})
      .Bind(2, static_cast<int64_t>(handle))
      .Run();
  // The count is of rows matched, so hanging up a closed connection again still succeeds, and only
  // an unknown handle gives 0.
  return db->Changes() > 0;
}

}  // namespace platform
