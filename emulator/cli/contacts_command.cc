/*
 * Adds, lists and imports the contacts of the emulated device, with the action chosen by the first
 * word. An add is parsed into a Contact before the device is opened, so a mistyped option fails
 * without opening it. The plain list is formatted here from the stored contacts, while the JSON
 * list comes from ContactsJson. An import goes through RunImport, which reads the file and opens
 * the device itself. One table of number options serves both the parsing of an add and the labels
 * in the plain list.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "emulator/cli/command.h"
#include "emulator/cli/import_file.h"
#include "emulator/cli/option_words.h"
#include "emulator/explain/device_view.h"
#include "emulator/import/contacts_import.h"
#include "platform/codepage.h"
#include "platform/emulated/pim/calendar_store.h"

namespace emulator::cli {

namespace {

using platform::emulated::Contact;

constexpr const char* kUsage =
    "contacts add --first F --last L [--home N] [--mobile N] [--business N] [--home2 N] "
    "[--car N] | list [--json] | import [--json] FILE.vcf";

// Ties an option to the Contact member it fills, by a pointer to member, so that one loop can set
// the numbers and another can print them.
struct NumberField {
  const char* option;
  std::u16string Contact::*field;
};

// The order here is the order of the numbers in a listed line. A new entry must also be named in
// the set ParseContact gives to ParseOptionWords, or its option is refused as unknown.
constexpr NumberField kNumbers[] = {{"--home", &Contact::homeNumber},
                                    {"--mobile", &Contact::mobileNumber},
                                    {"--business", &Contact::businessNumber},
                                    {"--home2", &Contact::home2Number},
                                    {"--car", &Contact::carNumber}};

Contact ParseContact(const std::vector<std::string>& args) {
  OptionWords words = ParseOptionWords(
      args, 1, {"--first", "--last", "--home", "--mobile", "--business", "--home2", "--car"}, {});
  // Presence counts, not content: an option given with an empty value passes.
  if (!words.values.contains("--first") && !words.values.contains("--last")) {
    throw CommandError("contacts add needs --first or --last");
  }
  Contact contact;
  auto text = [&](const char* option) {
    auto found = words.values.find(option);
    return found == words.values.end() ? std::u16string()
                                       : platform::MultiByteToWide(found->second);
  };
  contact.firstName = text("--first");
  contact.lastName = text("--last");
  for (const NumberField& number : kNumbers) {
    contact.*number.field = text(number.option);
  }
  return contact;
}

int List(std::ostream& out) {
  auto list = platform::emulated::ListContacts();
  if (!list) {
    throw CommandError("cannot read the contacts", 1);
  }
  for (const platform::emulated::StoredContact& stored : *list) {
    const Contact& c = stored.contact;
    out << stored.oid << " \"" << platform::WideToMultiByte(c.firstName) << "\" \""
        << platform::WideToMultiByte(c.lastName) << "\"";
    for (const NumberField& number : kNumbers) {
      if (!(c.*number.field).empty()) {
        // Skipping two characters drops the dashes, so "--home" is printed as "home".
        out << " " << (number.option + 2) << " " << platform::WideToMultiByte(c.*number.field);
      }
    }
    out << "\n";
  }
  return 0;
}

// Address books are small; photos make the big ones.
constexpr size_t kMaxAddressBookBytes = 64'000'000;

int Import(const Invocation& invocation, std::ostream& out) {
  return RunImport(invocation, out, kMaxAddressBookBytes, [](const std::string& bytes) {
    emulator::ContactsRead result = emulator::ImportContacts(bytes);
    return ImportDone{emulator::FormatContactsImport(result), emulator::ContactsImportJson(result)};
  });
}

}  // namespace

int ContactsCommand(const Invocation& invocation, std::ostream& out) {
  // The lower bound makes args[0] valid below. The longest add that parses has 15 words: "add" and
  // seven options with their values.
  ExpectArgs(invocation, 1, 30, kUsage);
  const std::vector<std::string>& args = invocation.args;
  if (args[0] == "add") {
    Contact contact = ParseContact(args);
    OpenDevice(invocation);
    std::optional<int64_t> id = platform::emulated::AddContact(contact);
    if (!id) {
      throw CommandError("cannot add the contact", 1);
    }
    out << *id << "\n";
    return 0;
  }
  if (args[0] == "import") {
    return Import(invocation, out);
  }
  if (args[0] == "list" && args.size() == 2 && args[1] == "--json") {
    OpenDevice(invocation);
    out << JsonText(ContactsJson()) << "\n";
    return 0;
  }
  if (args[0] == "list" && args.size() == 1) {
    OpenDevice(invocation);
    return List(out);
  }
  throw CommandError(std::string("usage: kivdevice ") + kUsage);
}

}  // namespace emulator::cli
