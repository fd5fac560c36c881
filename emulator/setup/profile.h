// Device profiles: the data files under emulator/profiles/ from which
// `kivdevice init` builds a device. The format is described at the top of
// standard.profile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace emulator {

struct ProfileValue {
  std::u16string name;  // empty: the default value
  platform::RegValue value;
};

struct ProfileKey {
  platform::Hive hive = platform::Hive::CurrentUser;
  std::u16string path;
  std::vector<ProfileValue> values;
};

struct ProfileFile {
  std::u16string path;  // device path
  bool directory = false;
  std::vector<uint8_t> bytes;
};

struct ProfileProgram {
  std::u16string path;  // device path of the link
  std::string program;  // the built program's file name
};

struct Profile {
  std::string oemInfo;
  int screenWidth = 240;
  int screenHeight = 320;
  int screenDpi = 96;
  std::vector<ProfileKey> keys;  // in the order of the file
  std::vector<ProfileFile> files;
  // False for a device without the Pocket Outlook store (calendar and
  // contacts).
  bool pocketOutlook = true;
  // Running from power-on as simulated processes, as a phone always runs
  // its phone application.
  std::vector<std::u16string> startPrograms;
  // Running from power-on as programs of their own: links to programs built
  // beside kivdevice.
  std::vector<ProfileProgram> runPrograms;
};

struct ProfileLoad {
  std::optional<Profile> profile;
  std::string error;  // "standard.profile:12: ..." when there is no profile
};

// The folder holding the profiles of this source tree.
std::filesystem::path ProfileDir();

// Reads NAME.profile (and the profiles it includes) from the folder.
ProfileLoad LoadProfile(std::string_view name, const std::filesystem::path& dir = ProfileDir());

// Parses profile text; `source` names it in errors, `dir` resolves includes.
ProfileLoad ParseProfile(std::string_view text, std::string_view source,
                         const std::filesystem::path& dir = ProfileDir());

}  // namespace emulator
