/*
 * Keeps the device password as a digest, with a separate flag that says whether it is in force.
 * Checking, changing and switching all compare through the same helper, and each call is journaled
 * with its passwords masked.
 */
#include "platform/password.h"

#include <string>

#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/journal.h"

namespace platform {

namespace {

using emulated::ReadMeta;
using emulated::WriteMeta;

constexpr const char* kService = "password";
// The digest of the password, empty when none is set: the device never keeps
// the password itself.
constexpr std::string_view kMetaDigest = "state.password.digest";
// Counts only while a digest is stored.
constexpr std::string_view kMetaActive = "state.password.active";

std::string StoredDigest() {
  return ReadMeta(kMetaDigest).value_or("");
}

// With no password set, only the empty one matches; it never reaches the digest comparison.
bool Matches(std::u16string_view password) {
  std::string stored = StoredDigest();
  return stored.empty() ? password.empty() : emulated::SecretMatches(password, stored);
}

// Hides the text but still shows whether a password was given.
std::string Shown(std::u16string_view secret) {
  return secret.empty() ? "\"\"" : "***";
}

}  // namespace

bool GetPasswordActive() {
  Journal(kService, "GetPasswordActive");
  return !StoredDigest().empty() && ReadMeta(kMetaActive).value_or("0") == "1";
}

bool CheckPassword(std::u16string_view password) {
  Journal(kService, "CheckPassword " + Shown(password));
  return Matches(password);
}

bool SetPassword(std::u16string_view oldPassword, std::u16string_view newPassword) {
  Journal(kService, "SetPassword " + Shown(oldPassword) + " " + Shown(newPassword));
  if (!StoredDigest().empty() && !Matches(oldPassword)) {
    return false;
  }
  // The flag is cleared together with the digest, so a password set later starts switched off.
  // Replacing one password with another leaves the flag as it was.
  if (newPassword.empty()) {
    return WriteMeta(kMetaDigest, "") && WriteMeta(kMetaActive, "0");
  }
  return WriteMeta(kMetaDigest, emulated::SecretDigest(newPassword));
}

bool SetPasswordActive(bool active, std::u16string_view password) {
  Journal(kService, "SetPasswordActive " + std::to_string(active) + " " + Shown(password));
  // Switching off needs the right password just as switching on does.
  if (StoredDigest().empty() || !Matches(password)) {
    return false;
  }
  return WriteMeta(kMetaActive, active ? "1" : "0");
}

}  // namespace platform
