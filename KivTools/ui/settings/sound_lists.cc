/*
 * Finds sound files on the device and puts their names into combo boxes. Ring tones come from two
 * places, \windows and a folder derived from the registry, while notification sounds come from
 * \windows alone. Nothing is cached, so each fill reads the registry and the folders again.
 */
#include "KivTools/ui/settings/sound_lists.h"
#include "KivTools/modes/sound_settings.h"

#include <optional>

#include "common/text.h"
#include "platform/controls.h"
#include "platform/file.h"
#include "platform/registry.h"

namespace kiv::settings {

namespace {

constexpr size_t kDirectoryBytes = 150;
constexpr std::u16string_view kWindows = u"\\windows";

// Entries whose attributes are exactly the directory attribute are folders.
bool IsFolder(const platform::FindData& entry) {
  return entry.attributes == platform::kFileAttributeDirectory;
}

std::optional<std::u16string> RingCategoryDirectory() {
  std::optional<platform::RegKey> key =
      platform::RegKey::Open(platform::Hive::CurrentUser, kRingCategoryKey);
  if (!key) {
    return std::nullopt;
  }
  return key->QueryString(u"Directory", kDirectoryBytes);
}

}  // namespace

std::u16string RingToneFolder() {
  std::u16string folder(kWindows);
  // "\Storage\Tones\Ring" is cut at its last backslash and gives "\storage\tones"; "\Windows\Ring"
  // gives "\windows" and then "\windows\rings". A value without a backslash is kept whole.
  if (std::optional<std::u16string> directory = RingCategoryDirectory()) {
    folder = *directory;
    if (size_t last = folder.rfind(u'\\'); last != std::u16string::npos) {
      folder.resize(last);
    }
  }
  // Lower-casing has to come first, since the comparison below is with lower-case text.
  folder = ToLower(folder);
  if (folder == kWindows || folder == u"\\windows\\") {
    folder = u"\\windows\\rings";
  }
  return folder;
}

void AddFilesToList(platform::Hwnd list, std::u16string_view folder,
                    std::u16string_view extension) {
  for (const platform::FindData& entry :
       platform::FindFiles(Format(u"%s\\*%s", {folder, extension}))) {
    if (!IsFolder(entry)) {
      platform::ComboBoxAddString(list, entry.name);
    }
  }
}

void FillRingToneList(platform::Hwnd list) {
  const std::u16string folder = RingToneFolder();
  // RingToneFolder never returns \windows itself, so the .wma files added here are not listed a
  // second time by the loop.
  AddFilesToList(list, kWindows, u".wma");
  for (std::u16string_view extension :
       {u".wma", u".wav", u".mp3", u".mid", u".mmf", u".m4a", u".aac"}) {
    AddFilesToList(list, folder, extension);
  }
  platform::ComboBoxSetCurSel(list, 0);
}

void FillNotificationSoundList(platform::Hwnd list) {
  for (const platform::FindData& entry : platform::FindFiles(u"\\windows\\*.wav")) {
    if (IsFolder(entry)) {
      continue;
    }
    std::u16string name = ToLower(entry.name);
    // Cuts the four characters of ".wav", so "ding.wav" becomes "ding". The size check keeps the
    // unsigned subtraction from wrapping on a shorter name.
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    platform::ComboBoxAddString(list, name);
  }
  platform::ComboBoxSetCurSel(list, 0);
}

}  // namespace kiv::settings
