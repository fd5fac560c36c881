// Input: the bytes of an address book. Reading it either gives contacts
// whose numbers sit in the five slots and counts that add up, or a one-line
// error; never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emulator/import/contacts_import.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    emulator::ContactsRead read = emulator::ReadContacts(bytes);
    Check(read.cards > 0);
    Check(static_cast<int>(read.contacts.size()) + read.withoutName == read.cards);
    for (const auto& contact : read.contacts) {
      Check(!contact.firstName.empty() || !contact.lastName.empty());
    }
  } catch (const emulator::VCardError& error) {
    Check(std::string_view(error.what()).find('\n') == std::string_view::npos);
  }
  return 0;
}
