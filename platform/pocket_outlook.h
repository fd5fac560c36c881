// The Pocket Outlook object model as the programs use it: the application
// object, its calendar and contacts folders, item collections and the
// appointments and contacts in them. Every call can fail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform {

// Automation date: days since 1899-12-30 00:00, local time; the fraction is
// the time of day.
using OleDate = double;

OleDate SystemTimeToOleDate(const SystemTime& time);
// None for a date outside what the device's clock can hold.
std::optional<SystemTime> OleDateToSystemTime(OleDate date);

// The user's short date format, "M/d/yyyy" (1/5/2026), in which the store
// reads date values of restrictions.
std::u16string FormatShortDate(const SystemTime& time);

enum class OutlookFolder { Calendar = 9, Contacts = 10 };
enum class SortOrder { Ascending, Descending };

// What the store keeps of one item; filled by the store.
struct PoomRecord {
  bool isAppointment = true;
  OleDate start = 0;
  OleDate end = 0;
  bool allDay = false;
  int busyStatus = 0;
  std::u16string categories;
  std::u16string subject;
  std::u16string firstName;
  std::u16string lastName;
  std::u16string homeNumber;
  std::u16string mobileNumber;
  std::u16string businessNumber;
  std::u16string home2Number;
  std::u16string carNumber;
  // A daily or weekly series expanded into its occurrences, while asked.
  int repeatDays = 0;  // 0: single, 1: daily, 7: weekly
  OleDate repeatUntil = 0;
};

class PoomAppointment {
 public:
  explicit PoomAppointment(PoomRecord record) : m_record(std::move(record)) {}
  std::optional<OleDate> Start() const { return m_record.start; }
  std::optional<OleDate> End() const { return m_record.end; }
  std::optional<bool> AllDayEvent() const { return m_record.allDay; }
  std::optional<int> BusyStatus() const { return m_record.busyStatus; }
  std::optional<std::u16string> Categories() const { return m_record.categories; }
  std::optional<std::u16string> Subject() const { return m_record.subject; }

 private:
  PoomRecord m_record;
};

class PoomContact {
 public:
  explicit PoomContact(PoomRecord record) : m_record(std::move(record)) {}
  std::optional<std::u16string> FirstName() const { return m_record.firstName; }
  std::optional<std::u16string> LastName() const { return m_record.lastName; }
  std::optional<std::u16string> HomeTelephoneNumber() const { return m_record.homeNumber; }
  std::optional<std::u16string> MobileTelephoneNumber() const { return m_record.mobileNumber; }
  std::optional<std::u16string> BusinessTelephoneNumber() const { return m_record.businessNumber; }
  std::optional<std::u16string> Home2TelephoneNumber() const { return m_record.home2Number; }
  std::optional<std::u16string> CarTelephoneNumber() const { return m_record.carNumber; }

 private:
  PoomRecord m_record;
};

// One item of a collection; asking it for the wrong kind fails, as asking
// a COM object for an interface it lacks.
class PoomItem {
 public:
  explicit PoomItem(PoomRecord record) : m_record(std::move(record)) {}
  std::optional<PoomAppointment> QueryAppointment() const;
  std::optional<PoomContact> QueryContact() const;

 private:
  PoomRecord m_record;
};

// A folder's items: a snapshot of the store taken when the folder handed
// them out.
class PoomItems {
 public:
  explicit PoomItems(std::vector<PoomRecord> records) : m_records(std::move(records)) {}

  // Each occurrence of a series becomes an item of its own; takes effect on
  // the next Restrict, Count or Item.
  bool SetIncludeRecurrences(bool include);
  // A new collection of the items that pass; none for a text the store
  // does not understand. Clauses: [Start], [End] (dates) or [Categories],
  // [Subject] (texts), with >=, <=, >, <, = or <>, joined by AND. A date is
  // given in the short date format, optionally followed by " H:MM", or as
  // an automation date number, which may carry a leading "<".
  std::optional<PoomItems> Restrict(std::u16string_view restriction);
  // "[Start]" or "[End]" only.
  bool Sort(std::u16string_view property, SortOrder order);
  std::optional<int> Count();
  // 1-based.
  std::optional<PoomItem> Item(int index);

 private:
  void ExpandRecurrences();

  std::vector<PoomRecord> m_records;
  bool m_includeRecurrences = false;
  bool m_expanded = false;
};

class PoomFolder {
 public:
  explicit PoomFolder(std::vector<PoomRecord> records) : m_records(std::move(records)) {}
  std::optional<PoomItems> Items() const { return PoomItems(m_records); }

 private:
  std::vector<PoomRecord> m_records;
};

// The application object. Creating it initialises nothing; Logon opens the
// store, Logoff (or destruction) closes it.
class PoomApplication {
 public:
  // None when the device has no Pocket Outlook store.
  static std::optional<PoomApplication> Create();

  bool Logon();
  void Logoff();
  bool loggedOn() const { return m_loggedOn; }
  // Fails before Logon.
  std::optional<PoomFolder> GetDefaultFolder(OutlookFolder folder) const;

 private:
  PoomApplication() = default;
  bool m_loggedOn = false;
};

// The component system for the calling thread, initialised for the life of
// the object (multithreaded model).
class ComApartment {
 public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment();
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

}  // namespace platform
