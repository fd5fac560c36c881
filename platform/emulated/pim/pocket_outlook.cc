// The Pocket Outlook object model over the emulated store. A folder hands
// out a snapshot of the store; collections work on it in memory.
#include "platform/pocket_outlook.h"

#include <algorithm>
#include <cmath>

#include "platform/emulated/pim/calendar_store.h"
#include "platform/emulated/pim/poom_restriction.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/text.h"

namespace platform {

namespace {

// A FileTime counts ticks of 100 nanoseconds, so this is 24 hours in ticks, and one day is 1.0 in
// an automation date.
constexpr FileTime kDay = 864'000'000'000;
// 1601-01-01 to 1899-12-30.
constexpr int64_t kOleEpochDays = 109'205;
// 31 December 30827, the last day a FileTime can show.
constexpr double kLastOleDay = 10'865'340.0;
// Occurrences of one series at most, so that a far end date cannot swamp
// the device.
constexpr int kMaxOccurrences = 10'000;

// Turns ticks since 1601 into days since 1899-12-30. Noon on 1899-12-31 gives 1.5.
OleDate FileTimeToOleDate(FileTime time) {
  double linear = (static_cast<double>(time) - static_cast<double>(kOleEpochDays * kDay)) /
                  static_cast<double>(kDay);
  if (linear >= 0) {
    return linear;
  }
  // Before the epoch the whole days count down while the time of day still
  // counts up.
  double whole = std::floor(linear);
  // For 1899-12-29 06:00 the linear value is -0.75 and its floor is -1, so the result is -1 - 0.25
  // = -1.25: day -1, a quarter of the day gone. OleDateToSystemTime undoes exactly this folding.
  return whole - (linear - whole);
}

PoomRecord AppointmentRecord(const emulated::Appointment& appointment) {
  PoomRecord record;
  record.start = FileTimeToOleDate(appointment.start);
  record.end = FileTimeToOleDate(appointment.end);
  record.allDay = appointment.allDay;
  record.busyStatus = appointment.busyStatus;
  record.categories = appointment.categories;
  record.subject = appointment.subject;
  // The enum values are the step in days (0, 1 or 7), which AppendOccurrences multiplies by
  // directly. A new Repeat value has to keep that meaning.
  record.repeatDays = static_cast<int>(appointment.repeat);
  record.repeatUntil = FileTimeToOleDate(appointment.repeatUntil);
  return record;
}

PoomRecord ContactRecord(const emulated::Contact& contact) {
  PoomRecord record;
  // QueryAppointment and QueryContact decide by this flag alone, so a contact without it would be
  // handed out as an appointment.
  record.isAppointment = false;
  record.firstName = contact.firstName;
  record.lastName = contact.lastName;
  record.homeNumber = contact.homeNumber;
  record.mobileNumber = contact.mobileNumber;
  record.businessNumber = contact.businessNumber;
  record.home2Number = contact.home2Number;
  record.carNumber = contact.carNumber;
  return record;
}

// None means the folder cannot be read: no device, or a folder other than the two handled here. An
// empty store is not a failure and gives an empty list.
std::optional<std::vector<PoomRecord>> LoadFolder(OutlookFolder folder) {
  std::vector<PoomRecord> records;
  if (folder == OutlookFolder::Calendar) {
    std::optional<std::vector<emulated::StoredAppointment>> stored = emulated::ListAppointments();
    if (!stored) {
      return std::nullopt;
    }
    for (const emulated::StoredAppointment& appointment : *stored) {
      records.push_back(AppointmentRecord(appointment.appointment));
    }
    return records;
  }
  if (folder != OutlookFolder::Contacts) {
    return std::nullopt;
  }
  std::optional<std::vector<emulated::StoredContact>> stored = emulated::ListContacts();
  if (!stored) {
    return std::nullopt;
  }
  for (const emulated::StoredContact& contact : *stored) {
    records.push_back(ContactRecord(contact.contact));
  }
  return records;
}

void AppendOccurrences(const PoomRecord& series, std::vector<PoomRecord>& out) {
  // Only the day of repeatUntil counts. With an end of 16 December 00:00, an occurrence at 09:00
  // on the 16th still belongs to the series; one on the 17th does not.
  const double lastDay = std::floor(series.repeatUntil);
  for (int k = 0; k < kMaxOccurrences; ++k) {
    PoomRecord occurrence = series;
    // Each occurrence becomes a single appointment. Restrict builds a new collection from such
    // records, and a repeat left in them could be expanded a second time there.
    occurrence.repeatDays = 0;
    double shift = static_cast<double>(k) * series.repeatDays;
    // The linear form keeps the time of day when a shift crosses the epoch;
    // stored dates lie after it.
    occurrence.start = series.start + shift;
    // Start and end move by the same number of days, so the duration is kept, also for an
    // appointment that runs past midnight.
    occurrence.end = series.end + shift;
    if (std::floor(occurrence.start) > lastDay) {
      break;
    }
    out.push_back(std::move(occurrence));
  }
}

}  // namespace

OleDate SystemTimeToOleDate(const SystemTime& time) {
  return FileTimeToOleDate(SystemTimeToFileTime(time));
}

// The inverse of FileTimeToOleDate; none for a date outside the range. The finite test is needed
// because NaN compares false with both bounds and would pass them.
std::optional<SystemTime> OleDateToSystemTime(OleDate date) {
  if (!std::isfinite(date) || date < -static_cast<double>(kOleEpochDays) || date > kLastOleDay) {
    return std::nullopt;
  }
  double whole = std::trunc(date);
  // Below zero the fraction still counts forward: -1.25 has whole -1 and gives -1 + 0.25 = -0.75
  // days, which is 06:00 on 1899-12-29.
  double linear = date >= 0 ? date : whole + (whole - date);
  double ticks = (linear + static_cast<double>(kOleEpochDays)) * static_cast<double>(kDay);
  // Whole milliseconds: automation dates carry no finer time.
  auto milliseconds = static_cast<FileTime>(std::llround(ticks / 10'000.0));
  return FileTimeToSystemTime(milliseconds * 10'000);
}

std::u16string FormatShortDate(const SystemTime& time) {
  std::u16string year = platform::ToText(time.year);
  // Only the year is padded, to four digits; month and day stay as short as they are, as in
  // 1/5/2026.
  year.insert(0, year.size() < 4 ? 4 - year.size() : 0, u'0');
  return platform::ToText(time.month) + u'/' + platform::ToText(time.day) + u'/' + year;
}

std::optional<PoomAppointment> PoomItem::QueryAppointment() const {
  return m_record.isAppointment ? std::optional<PoomAppointment>(PoomAppointment(m_record))
                                : std::nullopt;
}

std::optional<PoomContact> PoomItem::QueryContact() const {
  return m_record.isAppointment ? std::nullopt : std::optional<PoomContact>(PoomContact(m_record));
}

// Only sets the switch; the records change at the next Restrict, Sort, Count or Item. Switching it
// off after that does not fold the occurrences back into their series.
bool PoomItems::SetIncludeRecurrences(bool include) {
  m_includeRecurrences = include;
  return true;
}

// Replaces each series by its occurrences, at most once per collection. They take the place of the
// series in the list, so an earlier sort order may no longer hold; Sort therefore calls this
// before it sorts.
void PoomItems::ExpandRecurrences() {
  if (!m_includeRecurrences || m_expanded) {
    return;
  }
  m_expanded = true;
  std::vector<PoomRecord> expanded;
  for (const PoomRecord& record : m_records) {
    if (record.repeatDays > 0) {
      AppendOccurrences(record, expanded);
    } else {
      expanded.push_back(record);
    }
  }
  m_records = std::move(expanded);
}

std::optional<PoomItems> PoomItems::Restrict(std::u16string_view restriction) {
  std::optional<emulated::PoomRestriction> parsed = emulated::PoomRestriction::Parse(restriction);
  if (!parsed) {
    return std::nullopt;
  }
  // Expanding first lets the restriction test each occurrence by its own start and end, where a
  // series would be judged by its first date alone. A text that fails to parse returns earlier and
  // leaves the collection as it was.
  ExpandRecurrences();
  std::vector<PoomRecord> passing;
  std::copy_if(m_records.begin(), m_records.end(), std::back_inserter(passing),
               [&](const PoomRecord& record) { return parsed->Passes(record); });
  return PoomItems(std::move(passing));
}

bool PoomItems::Sort(std::u16string_view property, SortOrder order) {
  const std::u16string key = platform::FoldCase(property);
  if (key != u"[start]" && key != u"[end]") {
    return false;
  }
  ExpandRecurrences();
  const bool byStart = key == u"[start]";
  // Stable, so items with equal times keep their previous order, in both directions.
  std::stable_sort(m_records.begin(), m_records.end(),
                   [&](const PoomRecord& a, const PoomRecord& b) {
                     OleDate left = byStart ? a.start : a.end;
                     OleDate right = byStart ? b.start : b.end;
                     // Descending swaps the operands. Negating the comparison would make equal
                     // items each come before the other, which std::stable_sort does not permit.
                     return order == SortOrder::Ascending ? left < right : right < left;
                   });
  return true;
}

std::optional<int> PoomItems::Count() {
  ExpandRecurrences();
  return static_cast<int>(m_records.size());
}

std::optional<PoomItem> PoomItems::Item(int index) {
  ExpandRecurrences();
  // Indexes run from 1 to the count. Zero has to be turned away here, as the subtraction below
  // would wrap it to a huge index.
  if (index < 1 || static_cast<size_t>(index) > m_records.size()) {
    return std::nullopt;
  }
  return PoomItem(m_records[static_cast<size_t>(index) - 1]);
}

std::optional<PoomApplication> PoomApplication::Create() {
  if (!emulated::OpenDeviceDb() || !emulated::PocketOutlookAvailable()) {
    return std::nullopt;
  }
  return PoomApplication();
}

// Asks for the store again, since its availability can be changed after Create. GetDefaultFolder
// gives nothing until this has succeeded.
bool PoomApplication::Logon() {
  m_loggedOn = emulated::PocketOutlookAvailable();
  return m_loggedOn;
}

void PoomApplication::Logoff() {
  m_loggedOn = false;
}

std::optional<PoomFolder> PoomApplication::GetDefaultFolder(OutlookFolder folder) const {
  if (!m_loggedOn) {
    return std::nullopt;
  }
  // Reads the store anew on each call, so a later change shows only in a folder fetched after it.
  std::optional<std::vector<PoomRecord>> records = LoadFolder(folder);
  return records ? std::optional<PoomFolder>(PoomFolder(std::move(*records))) : std::nullopt;
}

// The emulation has no COM library to start, so this always succeeds and the destructor has
// nothing to undo.
ComApartment::ComApartment() : m_ok(true) {}

ComApartment::~ComApartment() = default;

}  // namespace platform
