/*
 * Opens the device database with the tables for connection requests and connections in place, so
 * callers can query them at once; an empty result means that the database or its setup failed.
 */
#include "platform/emulated/telephony/data_connections.h"

namespace platform::emulated {

namespace {

// AUTOINCREMENT keeps the id of a deleted request from being used again, so an old handle cannot
// name a newer request. The upsert in connmgr.cc needs the UNIQUE on entry.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS connection_request(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  destination TEXT NOT NULL,
  flags INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  requester INTEGER NOT NULL,
  requested INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ras_connection(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entry TEXT NOT NULL UNIQUE,
  device_type TEXT NOT NULL,
  device_name TEXT NOT NULL,
  state INTEGER NOT NULL))sql";

}  // namespace

std::optional<DbSession> OpenDataConnections() {
  std::optional<DbSession> db = OpenDeviceDb();
  static StoreSetup setup(kSchema);
  if (!db || !setup.Ensure(*db)) {
    return std::nullopt;
  }
  return db;
}

}  // namespace platform::emulated
