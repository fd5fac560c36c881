#include "platform/sound.h"

#include <string>

#include "platform/codepage.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/file.h"
#include "platform/journal.h"

namespace platform {

bool PlaySound(std::u16string_view sound, uint32_t flags) {
  Journal("sound", "PlaySound " + emulated::JournalWord(sound) + " " + emulated::Hex(flags));
  std::optional<uint32_t> attributes = GetFileAttributes(sound);
  if (sound.empty() || !attributes || (*attributes & kFileAttributeDirectory) != 0) {
    return false;
  }
  // The emulated speaker keeps what it played last, for a person to look at.
  return emulated::WriteMeta("state.sound.last", WideToMultiByte(sound));
}

}  // namespace platform
