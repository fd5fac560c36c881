/*
 * Rebuilds the incoming calls from the device's journal. ReadCallLog walks the entries once, in
 * order, carrying two pieces of state: the call in progress and the mode whose call settings were
 * loaded last. A ring opens a record, later radio lines fill it in, and a disconnect closes it.
 * ContactOf and FilterList add what the journal doesn't say, from the contacts and the mode's file
 * as they are when the log is read.
 */
#include "emulator/explain/call_log.h"

#include <algorithm>

#include "KivTools/rules/switch_state.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "emulator/setup/device_builder.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/storage/journal_entries.h"

namespace emulator {

namespace {

namespace em = platform::emulated;
using platform::WideToMultiByte;

// Ends in a blank so that the rest of the line is the mode alone: a line ending in "0x62E 0 2"
// yields "2".
constexpr std::string_view kLoadCallSettings = "SendMessage \"KivWnd\" 0x62E 0 ";

std::string Digits(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return digits;
}

// The journal writes a word with blanks or quotes in quotes.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Compares digits only, so "06 1234 5678" matches "0612345678", but "+31 6" reduces to "316" and
// matches no national form. The first contact with a match wins. A number without digits, such as
// a withheld one, returns early, or it would equal a stored number that has none either.
std::string ContactOf(const std::string& number) {
  const std::string wanted = Digits(number);
  if (wanted.empty()) {
    return "";
  }
  for (const em::StoredContact& stored :
       em::ListContacts().value_or(std::vector<em::StoredContact>{})) {
    const em::Contact& c = stored.contact;
    for (const std::u16string* n :
         {&c.mobileNumber, &c.homeNumber, &c.businessNumber, &c.home2Number, &c.carNumber}) {
      if (!n->empty() && Digits(WideToMultiByte(*n)) == wanted) {
        std::string name = WideToMultiByte(c.firstName);
        name += (name.empty() || c.lastName.empty() ? "" : " ") + WideToMultiByte(c.lastName);
        return name;
      }
    }
  }
  return "";
}

// The list of the mode whose call settings the background window holds:
// the filter kind decides which way the list counts.
std::string FilterList(const std::string& mode) {
  const std::u16string number = platform::MultiByteToWide(mode);
  kiv::ConfigFile file;
  std::u16string kind;
  // If the file doesn't open, kind stays empty and goes to ReadsAs that way.
  if (file.Open(kiv::ModeFilePathIn(kProgramFolder, number))) {
    kind = file.GetValue(u"BlockAcceptCall");
  }
  const std::string name = WideToMultiByte(kiv::ModeName(kProgramFolder, number));
  const std::string list =
      kiv::ReadsAs(kind) == 2 ? "blocked numbers list" : "accepted numbers list";
  return name + "'s " + list + " (KivCallFilter\\KivList" + mode + ".txt)";
}

}  // namespace

std::vector<CallRecord> ReadCallLog() {
  std::vector<CallRecord> calls;
  // The current mode stands in until the journal shows which settings were loaded.
  std::string loadedMode = WideToMultiByte(kiv::ReadSwitchState(kProgramFolder).mode);
  // The call that rings or goes on; a new one is added only while none does.
  CallRecord* call = nullptr;
  for (const em::JournalEntry& entry : em::ReadJournal()) {
    const std::string& line = entry.line;
    if (line.starts_with(kLoadCallSettings)) {
      loadedMode = line.substr(kLoadCallSettings.size());
      continue;
    }
    if (line == "RIL_NOTIFY_RING" && call == nullptr) {
      // Starts at 0 rings because the same line goes on to the ring branch below, which counts it
      // as the first. The pointer into the vector stays valid because nothing is added until it is
      // null again.
      call = &calls.emplace_back(CallRecord{entry.time, "", "", 0, "ringing", "", 0});
    }
    // Radio lines outside an incoming call, such as the connect of a dialled one, are passed over.
    if (call == nullptr) {
      continue;
    }
    if (line == "RIL_NOTIFY_RING") {
      ++call->rings;
    } else if (line.starts_with("RIL_NOTIFY_CALLERID")) {
      // The prefix has 19 characters and a blank follows, so the number starts at 20; a shorter
      // line means that no number came.
      call->number = line.size() > 20 ? Unquoted(line.substr(20)) : "";
      call->contact = ContactOf(call->number);
    } else if (line == "RIL_Answer") {
      // Set before the connect line arrives; the connect branch then finds the outcome no longer
      // "ringing" and leaves it alone.
      call->outcome = "answered automatically";
    } else if (line == "RIL_NOTIFY_CONNECT" && call->outcome == "ringing") {
      call->outcome = "answered";
    } else if (line == "RIL_Hangup" && call->outcome == "ringing") {
      // Counts as the filter's doing only while the call still rings. A hang-up after an answer
      // keeps the answered outcome.
      call->outcome = "hung up by the call filter";
      call->decidedBy = FilterList(loadedMode);
    } else if (line == "RIL_NOTIFY_DISCONNECT") {
      if (call->outcome == "ringing") {
        call->outcome = "ended";
      }
      call->endedAt = entry.time;
      call = nullptr;
    }
  }
  return calls;
}

// A call still going on has endedAt 0 and gets null for "ended", so a reader can tell it from a
// real time.
nlohmann::json CallLogJson(const std::vector<CallRecord>& calls) {
  nlohmann::json list = nlohmann::json::array();
  for (const CallRecord& call : calls) {
    list.push_back(
        {{"time", em::FormatDeviceTime(call.at)},
         {"number", call.number},
         {"contact", call.contact},
         {"rings", call.rings},
         {"outcome", call.outcome},
         {"decidedBy", call.decidedBy},
         {"ended", call.endedAt == 0 ? nlohmann::json()
                                     : nlohmann::json(em::FormatDeviceTime(call.endedAt))}});
  }
  return list;
}

}  // namespace emulator
