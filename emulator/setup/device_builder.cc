/*
 * Turns a named profile into a device folder with its database. CreateDevice loads the profile,
 * lays out the folders and calls Populate, which makes root this process's device and writes
 * registry, files, program links and states in one transaction. Programs listed to run start only
 * after the commit, since they work on the stored device. Failures come back as a text, empty on
 * success, and one from Populate also closes the database and empties the folder.
 */
#include "emulator/setup/device_builder.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "emulator/setup/profile.h"
#include "platform/codepage.h"
#include "platform/create_process.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/process/process_table.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/storage/registry_text.h"
#include "platform/registry.h"

namespace emulator {

namespace fs = std::filesystem;
using platform::emulated::HostPath;

namespace {

std::string MakeLayout(const fs::path& root) {
  std::error_code error;
  fs::create_directories(root, error);
  if (error) {
    return root.string() + ": " + error.message();
  }
  if (!fs::is_empty(root, error)) {
    return root.string() + ": not empty";
  }
  // The phone's data is its owner's alone.
  fs::permissions(root, fs::perms::owner_all, error);
  // Each step runs only while error is clear: a later call that succeeds would reset it and hide
  // the first failure.
  if (!error) {
    fs::create_directory(root / "fs", error);
  }
  if (!error) {
    fs::create_directory(root / "run", error);
  }
  if (!error) {
    fs::permissions(root / "run", fs::perms::owner_all, error);
  }
  return error ? root.string() + ": " + error.message() : std::string();
}

bool SetValue(const platform::RegKey& key, const ProfileValue& value) {
  using platform::RegType;
  const std::vector<uint8_t>& data = value.value.data;
  // The profile keeps values as raw bytes; numbers and texts are turned back here, and other types
  // are written as binary.
  switch (value.value.type) {
    case RegType::Dword:
      return key.SetDword(value.name, platform::emulated::DwordOf(data));
    case RegType::Sz:
      return key.SetString(value.name, platform::emulated::StringOf(data));
    default:
      return key.SetBinary(value.name, data);
  }
}

std::string WriteRegistry(const Profile& profile) {
  for (const ProfileKey& key : profile.keys) {
    std::optional<platform::RegKey> opened = platform::RegKey::Create(key.hive, key.path);
    if (!opened) {
      return "cannot create key " + platform::WideToMultiByte(key.path);
    }
    for (const ProfileValue& value : key.values) {
      if (!SetValue(*opened, value)) {
        return "cannot set " + platform::WideToMultiByte(key.path + u"\\" + value.name);
      }
    }
  }
  return {};
}

std::string WriteFiles(const Profile& profile) {
  for (const ProfileFile& file : profile.files) {
    std::optional<fs::path> host = HostPath(file.path);
    std::error_code error;
    if (host) {
      fs::create_directories(file.directory ? *host : host->parent_path(), error);
    }
    if (!host || error) {
      return "cannot create " + platform::WideToMultiByte(file.path);
    }
    if (!file.directory) {
      std::ofstream out(*host, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.bytes.data()),
                static_cast<std::streamsize>(file.bytes.size()));
      // Buffered bytes may fail only when flushed, so the stream is closed before it is tested
      // below.
      out.close();
      fs::permissions(*host, fs::perms::owner_read | fs::perms::owner_write, error);
      if (!out || error) {
        return "cannot write " + host->string();
      }
    }
  }
  return {};
}

std::string InstallPrograms(const fs::path& programDir) {
  std::optional<fs::path> folder = HostPath(kProgramFolder);
  std::error_code error;
  if (folder) {
    fs::create_directories(*folder, error);
  }
  for (std::string_view name : kProgramNames) {
    // Stops at the first failure, as a later link that succeeds would clear error.
    if (!folder || error) {
      break;
    }
    // The target must be absolute: a relative one such as bin/KivTools would be looked up from the
    // folder that holds the link, not from the current directory.
    fs::create_symlink(fs::absolute(programDir / name), *folder / (std::string(name) + ".exe"),
                       error);
  }
  return !folder || error ? "cannot install the programs: " + error.message() : std::string();
}

// Makes the links that RunPrograms starts later. create_symlink does not replace anything, so a
// path that WriteFiles has already filled ends in an error.
std::string LinkRunPrograms(const Profile& profile, const fs::path& programDir) {
  for (const ProfileProgram& run : profile.runPrograms) {
    std::optional<fs::path> link = HostPath(run.path);
    std::error_code error;
    if (link) {
      fs::create_directories(link->parent_path(), error);
      fs::create_symlink(fs::absolute(programDir / run.program), *link, error);
    }
    if (!link || error) {
      return "cannot install " + platform::WideToMultiByte(run.path);
    }
  }
  return {};
}

// After the device is stored, as they use it; a device comes back settled,
// with their windows up and nothing in the journal.
std::string RunPrograms(const Profile& profile) {
  for (const ProfileProgram& run : profile.runPrograms) {
    if (!platform::CreateProcess(run.path, u"", 0)) {
      return "cannot start " + platform::WideToMultiByte(run.path);
    }
  }
  if (profile.runPrograms.empty()) {
    return {};
  }
  if (std::optional<std::u16string> busy =
          platform::emulated::WaitDeviceIdle(std::chrono::seconds(30))) {
    return platform::WideToMultiByte(*busy) + " did not settle";
  }
  platform::emulated::ClearJournal();
  return {};
}

// Unlike RunPrograms, this happens before the commit and does not wait for the programs to settle.
std::string StartPrograms(const Profile& profile) {
  for (const std::u16string& path : profile.startPrograms) {
    if (!platform::CreateProcess(path, u"", 0)) {
      return "cannot start " + platform::WideToMultiByte(path);
    }
  }
  return {};
}

bool WriteStates(const Profile& profile, std::string_view profileName) {
  using platform::emulated::WriteMeta;
  return WriteMeta(kMetaProfile, profileName) && WriteMeta(kMetaOemInfo, profile.oemInfo) &&
         WriteMeta(kMetaScreenWidth, std::to_string(profile.screenWidth)) &&
         WriteMeta(kMetaScreenHeight, std::to_string(profile.screenHeight)) &&
         WriteMeta(kMetaScreenDpi, std::to_string(profile.screenDpi)) &&
         platform::emulated::SetPocketOutlookAvailable(profile.pocketOutlook);
}

std::string Populate(const fs::path& root, const Profile& profile, std::string_view profileName,
                     const fs::path& programDir) {
  if (std::string error = platform::emulated::CreateDeviceDb(root); !error.empty()) {
    return error;
  }
  std::error_code denied;  // the WAL files take the database's permissions
  fs::permissions(root / "device.db", fs::perms::owner_read | fs::perms::owner_write, denied);
  if (denied) {
    return (root / "device.db").string() + ": " + denied.message();
  }
  // OpenDeviceDb takes no path, so the root has to be set first.
  platform::emulated::SetDeviceRoot(root);
  std::optional<platform::emulated::DbSession> db = platform::emulated::OpenDeviceDb();
  if (!db) {
    return platform::emulated::LastDeviceDbError();
  }
  // A device half built is rebuilt, never repaired: no need to wait for the disk.
  db->Exec("PRAGMA synchronous=OFF");
  platform::emulated::Transaction transaction(*db);
  // The braced list is evaluated in full, left to right, before the loop sees its first text. A
  // later step therefore runs even when an earlier one failed, and the loop only picks the first
  // error to report. The order matters: StartPrograms needs the files that WriteFiles puts in
  // place.
  for (const std::string& error :
       {WriteRegistry(profile), WriteFiles(profile), InstallPrograms(programDir),
        LinkRunPrograms(profile, programDir), StartPrograms(profile)}) {
    if (!error.empty()) {
      return error;
    }
  }
  if (!WriteStates(profile, profileName)) {
    return "cannot write the device states";
  }
  // Building the device is not something the device did.
  platform::emulated::ClearJournal();
  bool stored = transaction.Commit();
  // SQLite does not change this setting inside a transaction, so it is lowered before the
  // transaction begins and raised after the commit.
  db->Exec("PRAGMA synchronous=NORMAL");
  return stored ? RunPrograms(profile) : "cannot store the device";
}

// Keeps root itself. remove_all deletes a symlink and not its target, so the built programs
// survive; a folder that cannot be read gives an empty loop.
void EmptyFolder(const fs::path& root) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace

std::string CreateDevice(const fs::path& folder, std::string_view profileName,
                         const fs::path& programDir) {
  const fs::path root = fs::absolute(folder);
  // Loaded before the folder is touched, so a wrong name or a bad line leaves it as it was.
  ProfileLoad load = LoadProfile(profileName);
  if (!load.profile) {
    return load.error;
  }
  platform::emulated::CloseDeviceDb();
  // EmptyFolder is not called here: the folder may have been refused because it holds somebody's
  // files, and those must stay.
  if (std::string error = MakeLayout(root); !error.empty()) {
    return error;
  }
  std::string error = Populate(root, *load.profile, profileName, programDir);
  if (!error.empty()) {
    platform::emulated::CloseDeviceDb();
    EmptyFolder(root);
  }
  return error;
}

// Looks only at the layout, not into the database. With the error argument a missing path gives
// false instead of an exception.
bool IsDevice(const fs::path& root) {
  std::error_code error;
  return fs::is_regular_file(root / "device.db", error) && fs::is_directory(root / "fs", error);
}

}  // namespace emulator
