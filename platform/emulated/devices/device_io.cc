/*
 * Emulates the wave device as a named handle that answers one control message. CreateFile gives a
 * handle only for the existing device wav1:, in any letter case, and DeviceIoControl checks the
 * name again before it answers. Both journal the request before they check it, so refused ones
 * show up too.
 */
#include "platform/device_io.h"

#include <cstring>
#include <string>

#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr const char* kService = "audio";

// The wave driver's message control: a 20-byte block (device id, message,
// user value, two parameters) passed on to the driver.
constexpr uint32_t kWaveMessageCode = 0x1D000C;
constexpr size_t kWaveMessageSize = 20;

bool IsWaveDevice(std::u16string_view name) {
  return EqualIgnoringCase(name, u"wav1:");
}

}  // namespace

DeviceHandle::~DeviceHandle() = default;

std::optional<DeviceHandle> CreateFile(std::u16string_view name, uint32_t access,
                                       uint32_t shareMode, uint32_t creation) {
  Journal(kService, "CreateFile " + emulated::JournalWord(name) + " " + emulated::Hex(access) +
                        " " + std::to_string(shareMode) + " " + std::to_string(creation));
  if (creation != OPEN_EXISTING || !IsWaveDevice(name)) {
    return std::nullopt;
  }
  return DeviceHandle(std::u16string(name));
}

bool DeviceIoControl(DeviceHandle& device, uint32_t code, std::span<const uint8_t> input,
                     std::span<uint8_t> output) {
  std::string words;
  // Journals the input as whole 32-bit words and leaves out a shorter tail: 20 bytes give five
  // words, and so do 22. The copy is there because the input need not be aligned.
  for (size_t at = 0; at + 4 <= input.size(); at += 4) {
    uint32_t word = 0;
    std::memcpy(&word, input.data() + at, 4);
    words += " " + std::to_string(word);
  }
  Journal(kService, "DeviceIoControl " + emulated::Hex(code) + words);
  if (!IsWaveDevice(device.name()) || code != kWaveMessageCode ||
      input.size() != kWaveMessageSize) {
    return false;
  }
  // No driver fills the answer, so the caller reads zeros.
  std::fill(output.begin(), output.end(), uint8_t{0});
  return true;
}

}  // namespace platform
