/*
 * Turns the cards of a vCard file into device contacts and keeps count of what had to be left out
 * or moved. ReadContacts parses the file and takes each card through ReadName and then
 * PlaceNumbers, which fill one Contact and add to the counts in a shared ContactsRead.
 * ImportContacts does the same reading first, hands the contacts to the device's store in one call
 * and puts the store's counts into the result. The two functions at the end turn that result into
 * a line of text or JSON.
 */
#include "emulator/import/contacts_import.h"
#include "emulator/base/ascii_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "platform/codepage.h"

namespace emulator {

namespace {

using platform::emulated::Contact;

// The device's five numbers, in its own order.
constexpr std::u16string Contact::*kSlots[] = {&Contact::homeNumber, &Contact::mobileNumber,
                                               &Contact::businessNumber, &Contact::home2Number,
                                               &Contact::carNumber};

// How the device's slots and the kinds of numbers are named in a result.
const char* SlotName(std::u16string Contact::*slot) {
  if (slot == &Contact::homeNumber) {
    return "home";
  }
  if (slot == &Contact::mobileNumber) {
    return "mobile";
  }
  if (slot == &Contact::businessNumber) {
    return "business";
  }
  // What matches none of the slots above is called "car", so a slot added to kSlots needs a branch
  // of its own.
  return slot == &Contact::home2Number ? "second home" : "car";
}

// A telephone number between being read and being placed: all of a card's numbers are collected
// before the first one gets a slot.
struct Number {
  std::string text;
  std::vector<std::u16string Contact::*> slots;  // of its kind, in order; empty: any
  bool preferred = false;
  bool kept = true;  // false for fax, pager and modem numbers
};

// Older cards write PREF as a type ("TEL;CELL;PREF"), 4.0 as a parameter ("PREF=1"). The
// parameter's value is not looked at, so different levels rank the same.
bool IsPreferred(const VCardProperty& tel) {
  return tel.HasType("PREF") || tel.HasParam("PREF");
}

Number ReadNumber(const VCardProperty& tel) {
  Number number;
  std::string value = UnescapeText(tel.value);
  // 4.0 may give the number as a URI, "tel:+1-555-0100;ext=12".
  if (value.size() > 4 && (value.compare(0, 4, "tel:") == 0 || value.compare(0, 4, "TEL:") == 0)) {
    // Cuts the scheme and any parameters: in "tel:+1-418-656-9254;ext=102" the semicolon is at 19,
    // so 15 characters from position 4 remain, "+1-418-656-9254".
    value = value.substr(
        4, value.find(';') == std::string::npos ? std::string::npos : value.find(';') - 4);
  }
  number.text = std::string(TrimBlanks(value));
  number.preferred = IsPreferred(tel);
  // A number marked both voice and fax can be called, so VOICE or CELL outweighs the fax and pager
  // types below.
  bool voice = tel.HasType("VOICE") || tel.HasType("CELL");
  if (!voice &&
      (tel.HasType("FAX") || tel.HasType("PAGER") || tel.HasType("MODEM") || tel.HasType("BBS"))) {
    // Slots stays empty here, which otherwise means "any slot", so kept has to be tested before
    // slots.
    number.kept = false;
  } else if (tel.HasType("CAR")) {
    number.slots = {&Contact::carNumber};
  } else if (tel.HasType("CELL") || tel.HasType("MOBILE") || tel.HasType("IPHONE")) {
    // The first matching branch decides: "work,cell" becomes a mobile number, because CELL is
    // tested before WORK.
    number.slots = {&Contact::mobileNumber};
  } else if (tel.HasType("WORK")) {
    number.slots = {&Contact::businessNumber};
  } else if (tel.HasType("HOME")) {
    number.slots = {&Contact::homeNumber, &Contact::home2Number};
  }
  return number;
}

// The slot the number went to, or null when all were taken.
std::u16string Contact::*Place(Contact& contact,
                               const std::vector<std::u16string Contact::*>& slots,
                               const std::string& text) {
  // The contact itself records which slots are taken, by their not being empty. The text must
  // therefore not be empty, or the slot would still look free afterwards.
  for (auto slot : slots) {
    if ((contact.*slot).empty()) {
      contact.*slot = platform::MultiByteToWide(text);
      return slot;
    }
  }
  return nullptr;
}

// Works in two passes: numbers first go to slots of their own kind, and the rest then fill what is
// free. In a single pass a number without a kind could take the home slot from a HOME number
// further down the card.
void PlaceNumbers(const VCard& card, Contact& contact, ContactsRead& result) {
  std::vector<Number> numbers;
  for (const VCardProperty& property : card.properties) {
    if (property.name == "TEL") {
      Number number = ReadNumber(property);
      if (!number.text.empty()) {
        numbers.push_back(std::move(number));
      }
    }
  }
  // Stable, so numbers of equal preference keep the card's order. Mobiles 1, 2 (preferred) and 3
  // are tried as 2, 1, 3, and 2 gets the mobile slot.
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const Number& a, const Number& b) { return a.preferred && !b.preferred; });
  // Points into numbers, which must not grow or be sorted from here on.
  std::vector<const Number*> unplaced;
  for (const Number& number : numbers) {
    if (!number.kept) {
      ++result.faxOrPager;
    } else if (number.slots.empty() || !Place(contact, number.slots, number.text)) {
      unplaced.push_back(&number);
    }
  }
  const std::vector<std::u16string Contact::*> anySlot(std::begin(kSlots), std::end(kSlots));
  for (const Number* number : unplaced) {
    auto slot = Place(contact, anySlot, number->text);
    if (slot == nullptr) {
      ++result.beyondFive;
    } else if (!number->slots.empty()) {
      // Counted under the first slot of its kind, as in "mobile in car". A number without a kind
      // has no slot to miss and is not counted.
      ++result.inOtherSlot[std::string(SlotName(number->slots.front())) + " in " + SlotName(slot)];
    }
  }
}

bool ReadName(const VCard& card, Contact& contact) {
  if (const VCardProperty* n = card.Find("N")) {
    std::vector<std::string> parts = SplitComponents(n->value);
    // A value such as "N:Lee" has one component; the resize makes parts[1] exist, as an empty
    // given name.
    parts.resize(std::max<size_t>(parts.size(), 2));
    contact.firstName = platform::MultiByteToWide(TrimBlanks(parts[1]));
    contact.lastName = platform::MultiByteToWide(TrimBlanks(parts[0]));
    // An N with neither name, such as "N:;;;;", falls through to FN, which then goes undivided
    // into the first name.
    if (!contact.firstName.empty() || !contact.lastName.empty()) {
      return true;
    }
  }
  if (const VCardProperty* fn = card.Find("FN")) {
    contact.firstName = platform::MultiByteToWide(TrimBlanks(UnescapeText(fn->value)));
  }
  return !contact.firstName.empty();
}

// Adds a plain "s" at the end, so the phrase must end in a word that takes one, as "fax or pager
// number" does. Zero also gives the plural.
std::string Plural(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// "; 3 numbers in another slot than their kind's: 2 mobile in home, 1
// mobile in car".
std::string OtherSlotText(const ContactsRead& r) {
  int total = 0;
  std::string list;
  // The map sorts its keys, so the list has a fixed order: "mobile in car" comes before "mobile in
  // second home", whichever was placed first.
  for (const auto& [where, count] : r.inOtherSlot) {
    list += (total == 0 ? " " : ", ") + std::to_string(count) + " " + where;
    total += count;
  }
  return total == 0 ? ""
                    : "; " + Plural(total, "number") + " in another slot than their kind's:" + list;
}

}  // namespace

ContactsRead ReadContacts(std::string_view bytes) {
  ContactsRead result;
  for (const VCard& card : ParseVCards(bytes)) {
    ++result.cards;
    // Counted before the name is checked, so nested cards inside a skipped card are reported too.
    result.nestedCards += card.nestedCards;
    Contact contact;
    if (!ReadName(card, contact)) {
      ++result.withoutName;
      // Skips the numbers as well: a nameless card's fax numbers do not show up in the counts.
      continue;
    }
    PlaceNumbers(card, contact, result);
    if (const VCardProperty* uid = card.Find("UID")) {
      contact.uid = platform::MultiByteToWide(TrimBlanks(UnescapeText(uid->value)));
    }
    result.contacts.push_back(std::move(contact));
  }
  result.added = static_cast<int>(result.contacts.size());
  return result;
}

ContactsRead ImportContacts(std::string_view bytes) {
  ContactsRead result = ReadContacts(bytes);
  std::optional<platform::emulated::ContactsReplaced> stored =
      platform::emulated::ReplaceImportedContacts(result.contacts);
  // No value means the store could not write, and it is reported with the same exception type as a
  // bad file, so callers have one error to handle.
  if (!stored) {
    throw VCardError("the device's contacts could not be written; nothing was imported");
  }
  // Replaces the number of contacts read, which ReadContacts put here, with the number the store
  // really added.
  result.added = stored->added;
  result.replaced = stored->replaced;
  result.alreadyHere = stored->alreadyHere;
  return result;
}

// The first part is always written, even for zero contacts; each further note appears just when
// its count is above zero. The tests compare the whole line, so wording and order are fixed.
std::string FormatContactsImport(const ContactsRead& r) {
  std::string text = "added " + Plural(r.added, "contact") + " from " + Plural(r.cards, "card");
  if (r.replaced > 0) {
    text += "; " + Plural(r.replaced, "contact") + " of the same UID already here replaced";
  }
  if (r.alreadyHere > 0) {
    text += "; " + Plural(r.alreadyHere, "card") + " already here left out";
  }
  if (r.withoutName > 0) {
    text += "; skipped " + Plural(r.withoutName, "card") + " without any name";
  }
  if (r.nestedCards > 0) {
    text += "; " + Plural(r.nestedCards, "nested card") + " (AGENT) not imported";
  }
  if (r.faxOrPager > 0) {
    text += "; " + Plural(r.faxOrPager, "fax or pager number") + " left out";
  }
  if (r.beyondFive > 0) {
    text += "; " + Plural(r.beyondFive, "number") + " beyond the five the device keeps left out";
  }
  return text + OtherSlotText(r);
}

// Gives the bare counts along with the finished sentence, so a caller can show the message without
// building it again.
nlohmann::json ContactsImportJson(const ContactsRead& r) {
  return {{"added", r.added},
          {"cards", r.cards},
          {"replaced", r.replaced},
          {"alreadyHere", r.alreadyHere},
          {"withoutName", r.withoutName},
          {"nestedCards", r.nestedCards},
          {"faxOrPager", r.faxOrPager},
          {"beyondFive", r.beyondFive},
          {"inOtherSlot", r.inOtherSlot},
          {"message", FormatContactsImport(r)}};
}

}  // namespace emulator
