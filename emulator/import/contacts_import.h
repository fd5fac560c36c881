// Importing address books (vCard files) into the device's contacts:
// kivdevice and the web screen call these.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/import/vcard.h"
#include "platform/emulated/pim/calendar_store.h"

namespace emulator {

struct ContactsRead {
  std::vector<platform::emulated::Contact> contacts;
  int cards = 0;
  int added = 0;        // contacts read; once imported, those added
  int withoutName = 0;  // cards with neither N nor FN: not imported
  int nestedCards = 0;  // AGENT cards: never contacts of their own
  int faxOrPager = 0;   // numbers the device keeps no slot for
  int beyondFive = 0;   // voice numbers once all five slots are full
  // Numbers of a kind whose slot was taken, by "mobile in home" (their
  // kind, the slot they went to).
  std::map<std::string, int> inOtherSlot;
  // Of an import into the device:
  int replaced = 0;     // contacts here with the UID of a card: gone
  int alreadyHere = 0;  // cards without UID equal to a contact here
};

// The contacts of a vCard file. The name comes from N (given name as first,
// family name as last name), else FN as the first name. Telephone numbers
// fill the device's five slots: a number goes to the slot of its kind
// (CELL mobile, WORK business, HOME home and then second home, CAR car),
// preferred (PREF) numbers first; numbers without a kind and those whose
// slot is taken fill the free slots in the device's order home, mobile,
// business, second home, car. Fax, pager and modem numbers are not kept.
// UID is kept as the contact's uid.
// Throws VCardError.
ContactsRead ReadContacts(std::string_view bytes);

// Reads the file and adds its contacts in one transaction, or none. A card
// with a UID replaces the contacts of that UID that are here; a card
// without one that equals a contact here (name and numbers) is left out,
// so that a file imported again adds nothing twice. Throws VCardError with
// a one-line message.
ContactsRead ImportContacts(std::string_view bytes);

// "added 3 contacts from 4 cards; skipped 1 card without any name; ...".
std::string FormatContactsImport(const ContactsRead& result);
nlohmann::json ContactsImportJson(const ContactsRead& result);

}  // namespace emulator
