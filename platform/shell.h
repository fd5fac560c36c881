// The shell: executing a file or link, and the phone shell's call request.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr int SW_SHOWNORMAL = 1;

struct ShellExecuteInfo {
  uint32_t size = 60;
  uint32_t mask = 0;
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int show = SW_SHOWNORMAL;
};

// Starts a program (".exe") or the target of a link (".lnk": "N#target
// arguments", the shortcut file of the device). False when nothing started.
bool ShellExecuteEx(const ShellExecuteInfo& info);

inline constexpr uint32_t PMCF_DEFAULT = 0x0;
inline constexpr uint32_t PMCF_PROMPTBEFORECALLING = 0x1;

struct PhoneMakeCallInfo {
  uint32_t size = 24;
  uint32_t flags = PMCF_DEFAULT;
  std::u16string destAddress;
  std::u16string appName;
  std::u16string calledParty;
  std::u16string comment;
};

// Hands a call request to the phone application; 0 when it was accepted.
int32_t PhoneMakeCall(const PhoneMakeCallInfo& info);

}  // namespace platform
