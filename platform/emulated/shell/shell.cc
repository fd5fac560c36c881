/*
 * Starts programs and takes phone call requests. ShellExecuteEx starts an .exe directly, or reads
 * a .lnk file and starts the program it names; other files fail. PhoneMakeCall does not dial: it
 * leaves the number and a prompt flag as meta entries. Both journal a request before checking it,
 * so a refused one is recorded too.
 */
#include "platform/shell.h"

#include <string>

#include "platform/codepage.h"
#include "platform/create_process.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/file.h"
#include "platform/journal.h"
#include "platform/text.h"

namespace platform {

namespace {

using emulated::JournalWord;

constexpr int32_t kInvalidArg = -2147024809;  // E_INVALIDARG

struct LinkTarget {
  std::u16string program;
  std::u16string arguments;
};

// A shortcut file: "N#target arguments", N the length of what follows; the
// target may be quoted.
std::optional<LinkTarget> ReadLink(std::u16string_view path) {
  std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path);
  if (!bytes) {
    return std::nullopt;
  }
  std::u16string text = MultiByteToWide(*bytes);
  size_t hash = text.find(u'#');
  // Something must stand before the '#', but the length itself is not compared with the text.
  if (hash == std::u16string::npos || hash == 0) {
    return std::nullopt;
  }
  std::u16string rest = text.substr(hash + 1);
  rest = rest.substr(0, rest.find_first_of(u"\r\n"));
  // For example, 13#"\a b.exe" -x gives the program \a b.exe and the arguments -x. Without the
  // quotes the program would end at the first blank, as \a.
  LinkTarget target;
  if (!rest.empty() && rest.front() == u'"') {
    size_t close = rest.find(u'"', 1);
    if (close == std::u16string::npos) {
      return std::nullopt;
    }
    target.program = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    size_t blank = rest.find(u' ');
    // Without a blank the position is npos, so substr takes all of the rest as the program.
    target.program = rest.substr(0, blank);
    rest = blank == std::u16string::npos ? u"" : rest.substr(blank);
  }
  size_t start = rest.find_first_not_of(u' ');
  target.arguments = start == std::u16string::npos ? u"" : rest.substr(start);
  return target.program.empty() ? std::nullopt : std::optional(target);
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
  // Only the text is folded, so the suffix must be passed in folded form already. The size test
  // comes first because the subtraction would wrap for a shorter text.
  return text.size() >= suffix.size() &&
         platform::FoldCase(text.substr(text.size() - suffix.size())) == suffix;
}

}  // namespace

bool ShellExecuteEx(const ShellExecuteInfo& info) {
  Journal("shell", "ShellExecuteEx " + JournalWord(info.file) + " " + JournalWord(info.parameters) +
                       " " + std::to_string(info.show));
  if (info.size != 60 || info.file.empty()) {
    return false;
  }
  // A shortcut is started with the arguments from its own file; info.parameters go to an .exe
  // alone.
  if (EndsWith(info.file, u".lnk")) {
    std::optional<LinkTarget> target = ReadLink(info.file);
    return target && CreateProcess(target->program, target->arguments, 0).has_value();
  }
  if (EndsWith(info.file, u".exe")) {
    return CreateProcess(info.file, info.parameters, 0).has_value();
  }
  return false;
}

int32_t PhoneMakeCall(const PhoneMakeCallInfo& info) {
  Journal("shell",
          "PhoneMakeCall " + JournalWord(info.destAddress) + " " + emulated::Hex(info.flags));
  if (info.size != 24 || info.destAddress.empty()) {
    return kInvalidArg;
  }
  // The phone application shows the request; with the prompt flag it waits
  // for the user before it dials.
  bool prompt = (info.flags & PMCF_PROMPTBEFORECALLING) != 0;
  emulated::WriteMeta("state.phone.call_request", WideToMultiByte(info.destAddress));
  emulated::WriteMeta("state.phone.call_request_prompt", prompt ? "1" : "0");
  return 0;
}

}  // namespace platform
