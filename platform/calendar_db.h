// The device's object-store databases as the programs use them: a database
// opened by name, with a standing request that every change of it be
// announced to a window by WM_DBNOTIFICATION.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/window.h"

namespace platform {

// Posted to the window of each open request when its database changes:
// wParam the request's parameter, lParam the object id of the changed
// record. It carries nothing that the receiver has to release.
constexpr uint32_t WM_DBNOTIFICATION = 0x3FD;

// The calendar's appointments.
inline constexpr std::u16string_view kAppointmentsDatabase = u"Appointments Database";

// Open flag: sort order kept up to date while records change.
inline constexpr uint32_t CEDB_AUTOINCREMENT = 0x1;
// Request flag: extended notifications.
inline constexpr uint32_t CEDB_EXNOTIFICATION = 0x1;

struct CeNotifyRequest {
  uint32_t size = 20;
  Hwnd hwnd = Hwnd::None;
  uint32_t flags = 0;
  uint64_t heap = 0;  // 0: no heap of the caller's
  uint32_t param = 0;
};

// An open database; closing it (or the end of the process) withdraws its
// notification request.
class CeDatabase {
 public:
  explicit CeDatabase(int64_t handle) : m_handle(handle) {}
  CeDatabase(CeDatabase&& other) noexcept;
  CeDatabase& operator=(CeDatabase&& other) noexcept;
  CeDatabase(const CeDatabase&) = delete;
  CeDatabase& operator=(const CeDatabase&) = delete;
  ~CeDatabase();

  int64_t handle() const { return m_handle; }

 private:
  void Close();

  int64_t m_handle = 0;
};

// None when no database has that name or the device is missing. sortProperty
// 0: no sort order. Without a request nobody is told of changes.
std::optional<CeDatabase> CeOpenDatabaseEx(std::u16string_view name, uint32_t sortProperty,
                                           uint32_t flags,
                                           const std::optional<CeNotifyRequest>& request);

}  // namespace platform
