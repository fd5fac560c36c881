// An address book imported again: a card with a UID replaces its contact,
// a card without one that is here already is not added twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/import/contacts_import.h"
#include "platform/codepage.h"
#include "platform/emulated/pim/calendar_store.h"
#include "tests/support/test_device.h"

namespace emulator {
namespace {

namespace em = platform::emulated;

// Feeds small vCard texts to ImportContacts on an emulated device and checks three things: the
// contacts the store lists afterwards, the counts returned, and the sentence made from them. Card
// writes the text, with a UID line only when one is given, and Contacts reads the store back as
// strings to compare. The imports of one test build on each other through that store, so their
// order matters.
std::string Card(const std::string& uid, const std::string& name, const std::string& mobile) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + (uid.empty() ? "" : "UID:" + uid + "\r\n") +
         "N:" + name + "\r\nTEL;TYPE=CELL:" + mobile + "\r\nEND:VCARD\r\n";
}

// "Ann Lee 0612" for each contact on the device, in its order.
std::vector<std::string> Contacts() {
  std::vector<std::string> list;
  for (const em::StoredContact& stored :
       em::ListContacts().value_or(std::vector<em::StoredContact>{})) {
    const em::Contact& c = stored.contact;
    list.push_back(
        platform::WideToMultiByte(c.firstName + u" " + c.lastName + u" " + c.mobileNumber));
  }
  return list;
}

class ContactsReimportTest : public ::testing::Test {
 protected:
  kiv::test::TestDevice m_device;
};

TEST_F(ContactsReimportTest, CardsWithAUidShouldReplaceTheirContactsNotComeTwice) {
  const std::string book = Card("ann@example.com", "Lee;Ann", "0612") + Card("bo", "Berg;Bo", "07");
  ImportContacts(book);
  ContactsRead again =
      ImportContacts(Card("ann@example.com", "Lee;Ann", "0699") + Card("bo", "Berg;Bo", "07"));

  EXPECT_EQ(Contacts(), (std::vector<std::string>{"Ann Lee 0699", "Bo Berg 07"}));
  // A replaced contact counts as added too, so both counts are 2; Bo's card is unchanged and still
  // replaces his contact.
  EXPECT_EQ(again.added, 2);
  EXPECT_EQ(again.replaced, 2);
  EXPECT_EQ(FormatContactsImport(again),
            "added 2 contacts from 2 cards; 2 contacts of the same UID already here replaced");
}

TEST_F(ContactsReimportTest, CardsWithoutUidShouldBeLeftOutOnlyWhenTheSameContactIsHere) {
  em::AddContact({u"Cy", u"Hand", u"", u"0500", u"", u"", u""});
  ImportContacts(Card("", "Lee;Ann", "0612") + Card("", "Hand;Cy", "0500"));
  // An assertion that stops the test, as the second import is judged against exactly these two
  // contacts.
  ASSERT_EQ(Contacts(), (std::vector<std::string>{"Cy Hand 0500", "Ann Lee 0612"}));

  // The first card equals Ann's contact; the second differs by one digit of the number, which
  // makes it another contact.
  ContactsRead again = ImportContacts(Card("", "Lee;Ann", "0612") + Card("", "Lee;Ann", "0613"));

  EXPECT_EQ(Contacts(), (std::vector<std::string>{"Cy Hand 0500", "Ann Lee 0612", "Ann Lee 0613"}));
  EXPECT_EQ(again.added, 1);
  EXPECT_EQ(again.alreadyHere, 1);
  EXPECT_EQ(FormatContactsImport(again),
            "added 1 contact from 2 cards; 1 card already here left out");
}

}  // namespace
}  // namespace emulator
