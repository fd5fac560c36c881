// The device journal: one row for every call that changes the device or
// reaches a peer. Tests assert on it; secrets are written as "***".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// service: the device service ("registry", "radio", ...); call and its
// arguments as one line, e.g. "RegSetValue HKCU \ControlPanel\Volume Volume
// REG_DWORD 0x99999999".
void Journal(std::string_view service, std::u16string_view line);
void Journal(std::string_view service, std::string_view line);

// Whether a value may appear in the journal as it is.
enum class Secret { No, Yes };

// The value as the journal shows it: "***" for a secret.
std::u16string_view JournalValue(std::u16string_view value, Secret secret);

}  // namespace platform
