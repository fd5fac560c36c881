// The emulated device's Pocket Outlook store: appointments and contacts
// kept in device.db. Every change of the appointments is announced to the
// windows whose database requests are open.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform::emulated {

// "off" when the device has no Pocket Outlook store.
inline constexpr std::string_view kMetaPocketOutlook = "state.pocketoutlook";

enum class Repeat { None = 0, Daily = 1, Weekly = 7 };

struct Appointment {
  std::u16string subject;
  FileTime start = 0;  // local device time
  FileTime end = 0;
  bool allDay = false;
  int busyStatus = 2;         // 0 free, 1 tentative, 2 busy, 3 out of office
  std::u16string categories;  // "Work, Personal"
  Repeat repeat = Repeat::None;
  FileTime repeatUntil = 0;  // the last day an occurrence may start on
  std::u16string uid{};      // of an imported event: the same for all its occurrences
  std::u16string source{};   // of an imported event: the file's name
};

struct StoredAppointment {
  int64_t oid = 0;
  Appointment appointment;
};

struct Contact {
  std::u16string firstName;
  std::u16string lastName;
  std::u16string homeNumber;
  std::u16string mobileNumber;
  std::u16string businessNumber;
  std::u16string home2Number;
  std::u16string carNumber;
  std::u16string uid{};  // of an imported card that had one
};

struct StoredContact {
  int64_t oid = 0;
  Contact contact;
};

// Its object id; none without a device.
std::optional<int64_t> AddAppointment(const Appointment& appointment);
// False when there is no such appointment.
bool DeleteAppointment(int64_t oid);
// In the order they were added; none without a device.
std::optional<std::vector<StoredAppointment>> ListAppointments();

// All of them or none, in one transaction, announced once; the object id
// of the first, none for an empty list. For imports.
std::optional<int64_t> AddAppointments(std::span<const Appointment> appointments);

struct ImportReplaced {
  int removed = 0;         // occurrences of events that were here already
  int replacedEvents = 0;  // events that were here already
  int64_t last = 0;        // object id of the last one added
};

// An import: the appointments of events (by uid) that are here already
// go, the new ones come, in one transaction, announced once. None without
// a device or when the store fails (and then nothing changed).
std::optional<ImportReplaced> ReplaceImported(std::span<const Appointment> appointments);

// Removes what was imported from the file of that name, or the occurrences
// of the event with that uid; how many went.
enum class ImportedBy { File, Uid };
std::optional<int> DeleteImported(ImportedBy by, std::u16string_view value);

std::optional<int64_t> AddContact(const Contact& contact);
// All of them or none, in one transaction; the object id of the first, none
// for an empty list.
std::optional<int64_t> AddContacts(std::span<const Contact> contacts);
std::optional<std::vector<StoredContact>> ListContacts();

struct ContactsReplaced {
  int added = 0;
  int replaced = 0;     // contacts here with the uid of a new card: gone
  int alreadyHere = 0;  // cards without uid equal to a contact here: not added
};

// An address book imported: a card with a uid replaces the contacts here of
// that uid; a card without one that equals a contact here in name and
// numbers is that contact again and is left out. In one transaction; none
// without a device or when the store fails (and then nothing changed).
std::optional<ContactsReplaced> ReplaceImportedContacts(std::span<const Contact> contacts);

// Whether the device has a Pocket Outlook store (and its appointments
// database) at all.
bool PocketOutlookAvailable();
bool SetPocketOutlookAvailable(bool available);

// Requests of live processes still open on the appointments database.
int CountCalendarRequests();

}  // namespace platform::emulated
