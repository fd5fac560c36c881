#include "platform/system_info.h"

#include <string>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

// The meta row in which the device builder keeps the profile's OEM text.
constexpr const char* kOemInfo = "oem_info";

}  // namespace

std::optional<std::u16string> SystemParametersInfoText(uint32_t action, size_t bufferChars) {
  Journal("system",
          "SystemParametersInfo " + emulated::Hex(action) + " " + std::to_string(bufferChars));
  if (action != SPI_GETOEMINFO) {
    return std::nullopt;
  }
  std::u16string text = MultiByteToWide(emulated::ReadMeta(kOemInfo).value_or(""));
  if (text.size() + 1 > bufferChars) {
    return std::nullopt;
  }
  return text;
}

}  // namespace platform
