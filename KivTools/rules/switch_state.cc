/*
 * Reads the stored switch state and a mode's name and picture from the data files under a given
 * install folder. The stored values stay text in SwitchState and are interpreted only on request,
 * by HoldOf and recordedMode. Nothing is cached or written, so each call sees the files as they
 * are then.
 */
#include "KivTools/rules/switch_state.h"

#include "KivTools/rules/mode_images.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/switch_hold.h"
#include "common/text.h"
#include "platform/gdi.h"

namespace kiv {

Hold HoldOf(std::u16string_view switchOption) {
  if (HoldsLock(switchOption)) {
    return Hold::Lock;
  }
  return HoldsCalendar(switchOption) ? Hold::Calendar : Hold::Free;
}

std::string_view HoldName(Hold hold) {
  switch (hold) {
    case Hold::Calendar:
      return "calendar appointment";
    case Hold::Lock:
      return "lock screen";
    case Hold::Free:
      break;
  }
  return "none";
}

// The number is not checked against the range of modes; ModeExists does that.
std::optional<int> SwitchState::recordedMode() const {
  if (recorded.empty() || recorded == u"-1") {
    return std::nullopt;
  }
  return ReadsAs(recorded);
}

SwitchState ReadSwitchState(std::u16string_view installFolder) {
  ConfigFile global;
  global.Open(GlobalConfigPathIn(installFolder));
  return {global.GetValue(keys::kDefaultMode), global.GetValue(keys::kSwitchOption),
          global.GetValue(keys::kSwitchMode)};
}

bool ModeExists(std::u16string_view installFolder, int mode) {
  // The range is tested first, so a number outside it never becomes a file path.
  return mode >= kFirstMode && mode <= kLastMode &&
         ConfigFile::CanOpen(ModeFilePathIn(installFolder, ToText(mode)));
}

std::u16string ModeName(std::u16string_view installFolder, std::u16string_view mode) {
  ConfigFile file;
  std::u16string name;
  if (file.Open(ModeFilePathIn(installFolder, mode))) {
    name = file.GetValue(u"Mode Name");
  }
  return name.empty() ? u"mode " + std::u16string(mode) : name;
}

std::u16string ModePictureSource(std::u16string_view installFolder, int mode,
                                 ScreenDensity density) {
  if (mode < kFirstMode || mode > kLastMode) {
    return {};
  }
  const std::u16string stem = std::u16string(installFolder) + u"\\KivIcons\\" + ToText(mode) + u".";
  // As the programs load it: a file that is no picture gives way to the next
  // one, and at last to the built-in picture.
  for (std::u16string_view extension : kModeIconExtensions) {
    const std::u16string path = stem + std::u16string(extension);
    // The image is loaded only to prove that the file is a picture; the caller gets the path, so
    // the bitmap is deleted here.
    if (platform::Hbitmap image = platform::SHLoadImageFile(path);
        image != platform::Hbitmap::None) {
      platform::DeleteObject(image);
      return u"file:" + path;
    }
  }
  // Built-in ids run in mode order: mode 3 gives 117 + 3 - 1 = 119, or 126 on a high-density
  // screen.
  const int first = density == ScreenDensity::High ? kFirstLargeModeImage : kFirstSmallModeImage;
  return u"res:" + ToText(first + mode - 1);
}

}  // namespace kiv
