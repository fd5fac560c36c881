// The address of a device process's Unix socket under run/.
#pragma once

#include <sys/un.h>

#include <cstring>
#include <filesystem>

namespace platform::emulated {

// False when the path does not fit a socket address (deep device roots).
inline bool FillUnixAddress(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace platform::emulated
