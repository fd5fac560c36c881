/*
 * Checks how vCard files become contacts, using ReadContacts alone, so no device or store is
 * involved. One table holds readable files with the contacts and the result line each must give;
 * both are compared as text, the contacts through Describe. A second table holds files that must
 * be refused and the exact error message for each.
 */
#include "emulator/import/contacts_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace emulator {
namespace {

using platform::emulated::Contact;

// "first|last|home|mobile|business|home2|car".
std::string Describe(const Contact& c) {
  std::string text;
  // Home, mobile, business, second home, car: the order in which free slots are filled, so an
  // expected line can be read from left to right as the filling goes.
  for (const std::u16string* field : {&c.firstName, &c.lastName, &c.homeNumber, &c.mobileNumber,
                                      &c.businessNumber, &c.home2Number, &c.carNumber}) {
    // The bar is left out before the first name alone. Testing for empty text would not do: with
    // no first name the text is still empty at the last name, and its bar would be lost.
    text += (text.empty() && field == &c.firstName ? "" : "|") + platform::WideToMultiByte(*field);
  }
  return text;
}

struct CardCase {
  const char* given;
  std::string file;
  // One line for each contact in the file's order, with empty fields kept, so a number in the
  // wrong slot shows up.
  std::vector<std::string> contacts;
  // The complete result line; a count that should be zero must not appear in it.
  std::string message;
};

std::string Utf16Le(const std::string& utf8) {
  std::u16string wide = platform::MultiByteToWide(utf8);
  // The byte order mark for little-endian UTF-16, from which a reader can tell the encoding.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : wide) {
    // Low byte first: "Å", U+00C5, becomes the bytes C5 00.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::vector<CardCase> RealWorldCards() {
  // In the case with the grouped preferred number, that number has no kind, so being preferred
  // gains it no early slot: home, mobile and business go to their own kinds and it lands in second
  // home, without a note. In the case with six numbers 1, 3 and 6 get their own slots, 2 and 4
  // fill second home and car, and 5 is left over. The 4.0 card's "work,cell" number goes to
  // mobile, which leaves business to the preferred work number.
  return {
      {"2.1 from a phone: UTF-8 quoted-printable, bare types, a fax",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=96zt=C3=BCrk;Ay=C5=9Fe;;;\r\n"
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ay=C5=9Fe =C3=96zt=C3=BCrk\r\n"
       "TEL;HOME:030 1234567\r\nTEL;CELL;PREF:+49 170 1234567\r\nTEL;WORK;FAX:030 7654321\r\n"
       "END:VCARD\r\n",
       {"Ayşe|Öztürk|030 1234567|+49 170 1234567|||"},
       "added 1 contact from 1 card; 1 fax or pager number left out"},
      {"2.1 in Latin-1 with a soft line break inside the name",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller-Wes=\r\nterhagen;J=FCrgen\r\n"
       "TEL;VOICE;WORK:0211 555\r\nEND:VCARD\r\n",
       {"Jürgen|Müller-Westerhagen|||0211 555||"},
       "added 1 contact from 1 card"},
      {"2.1 without a character set, in Windows-1252",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dupont;Fran\xE7ois\r\nTEL;CAR:06 11\r\nEND:VCARD\r\n",
       {"François|Dupont|||||06 11"},
       "added 1 contact from 1 card"},
      {"2.1 with an assistant as a nested card and a folded photo",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;Big\r\n"
       "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP\r\n"
       " ////////////////////////////////\r\n\r\nTEL;WORK:555-0100\r\n"
       "AGENT:BEGIN:VCARD\r\nVERSION:2.1\r\nN:Assistant;Amy\r\nTEL;WORK:555-0101\r\nEND:VCARD\r\n"
       "TEL;CELL:555-0199\r\nEND:VCARD\r\n",
       {"Big|Boss||555-0199|555-0100||"},
       "added 1 contact from 1 card; 1 nested card (AGENT) not imported"},
      {"3.0 from Apple Contacts: repeated type parameters, a grouped preferred number",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//Mac OS X 10.15.7//EN\r\n"
       "N:Appleseed;John;;;\r\nFN:John Appleseed\r\nORG:Apple Inc.;\r\n"
       "TEL;type=CELL;type=VOICE:+1 408 555 0102\r\n"
       "item1.TEL;type=pref:+1 408 555 0101\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
       "TEL;type=HOME;type=VOICE:+1 408 555 0103\r\nTEL;type=WORK;type=VOICE:+1 408 555 0104\r\n"
       "TEL;type=HOME;type=FAX:+1 408 555 0105\r\nEND:VCARD\r\n",
       {"John|Appleseed|+1 408 555 0103|+1 408 555 0102|+1 408 555 0104|+1 408 555 0101|"},
       "added 1 contact from 1 card; 1 fax or pager number left out"},
      {"3.0 from a web address book: escaped comma, folded name, type lists, two cards",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Jane Doe\nN:Doe\\, Jr.;Jane Eliza\n beth;;;\n"
       "TEL;TYPE=CELL,VOICE:+44 7700 900123\nEND:VCARD\n"
       "begin:vcard\nversion:3.0\nfn:Max\nn:Mustermann;Max;;;\ntel;type=home:+49 30 1\n"
       "end:vcard\n",
       {"Jane Elizabeth|Doe, Jr.||+44 7700 900123|||", "Max|Mustermann|+49 30 1||||"},
       "added 2 contacts from 2 cards"},
      {"4.0 as its standard shows it: quoted type lists, PREF=1, tel: URIs",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Simon Perreault\r\n"
       "N:Perreault;Simon;;;ing. jr,M.Sc.\r\n"
       "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\r\n"
       "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\r\n"
       "END:VCARD\r\n",
       {"Simon|Perreault||+1-418-262-6501|+1-418-656-9254||"},
       "added 1 contact from 1 card"},
      {"4.0 with FN only and a number without a kind",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:ACME Plumbing\r\nN:;;;;\r\nTEL:+31 20 555 0000\r\n"
       "END:VCARD\r\n",
       {"ACME Plumbing||+31 20 555 0000||||"},
       "added 1 contact from 1 card"},
      {"more voice numbers than the five slots",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Many;Manny\r\nTEL;TYPE=CELL:1\r\nTEL;TYPE=CELL:2\r\n"
       "TEL;TYPE=WORK:3\r\nTEL;TYPE=CELL:4\r\nTEL;TYPE=WORK:5\r\nTEL;TYPE=HOME:6\r\n"
       "END:VCARD\r\n",
       {"Manny|Many|6|1|3|2|4"},
       "added 1 contact from 1 card; 1 number beyond the five the device keeps left out; 2 "
       "numbers in another slot than their kind's: 1 mobile in car, 1 mobile in second home"},
      {"a phone's export of three mobile numbers, one preferred",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kaya;Deniz\r\nTEL;CELL:0532 1\r\n"
       "TEL;CELL;PREF:0532 2\r\nTEL;CELL:0532 3\r\nTEL;HOME:0212 4\r\nEND:VCARD\r\n",
       {"Deniz|Kaya|0212 4|0532 2|0532 1|0532 3|"},
       "added 1 contact from 1 card; 2 numbers in another slot than their kind's: 1 mobile in "
       "business, 1 mobile in second home"},
      {"grouped properties, the card's frame among them",
       "home.begin:vcard\r\nhome.version:3.0\r\nhome.n:Berg;Lina;;;\r\n"
       "item1.TEL;type=CELL:+46 70 1\r\nitem1.X-ABLabel:mobile\r\nitem2.tel:+46 8 2\r\n"
       "home.end:vcard\r\n",
       {"Lina|Berg|+46 8 2|+46 70 1|||"},
       "added 1 contact from 1 card"},
      {"cards without any name are skipped",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:123\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n"
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEND:VCARD\r\n",
       {"Ann|Lee|||||"},
       "added 1 contact from 3 cards; skipped 2 cards without any name"},
      {"a UTF-16 file from a Windows program",
       Utf16Le("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ångström;Åsa\r\nTEL;TYPE=CELL:070 1\r\n"
               "END:VCARD\r\n"),
       {"Åsa|Ångström||070 1|||"},
       "added 1 contact from 1 card"},
  };
}

TEST(ReadContacts, RealWorldCardsOfEachVersionGiveTheirNamesAndNumbers) {
  for (const CardCase& c : RealWorldCards()) {
    SCOPED_TRACE(c.given);
    // A VCardError is not caught here, so a card that is wrongly refused fails the test.
    ContactsRead result = ReadContacts(c.file);
    std::vector<std::string> contacts;
    for (const Contact& contact : result.contacts) {
      contacts.push_back(Describe(contact));
    }
    // Compared before the message, so a failure shows the contacts themselves and not just
    // different counts.
    EXPECT_EQ(contacts, c.contacts);
    EXPECT_EQ(FormatContactsImport(result), c.message);
  }
}

// A damaged file is refused as a whole: the cut-off case begins with a complete card, and still
// nothing is returned for it.
TEST(ReadContacts, AFileThatIsNoWholeAddressBookIsRefusedWithOneLine) {
  struct Case {
    const char* given;
    std::string file;
    const char* message;
  };
  const Case cases[] = {
      {"a calendar", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
       "not a vCard file: line 1 is not BEGIN:VCARD"},
      {"an empty file", "", "not a vCard file: it holds no BEGIN:VCARD"},
      {"a cut-off file",
       "BEGIN:VCARD\r\nN:Lee;Ann\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Le",
       "the file is truncated: the card that begins on line 4 has no END:VCARD"},
      {"a nested card never closed",
       "BEGIN:VCARD\r\nN:Boss;Big\r\nAGENT:BEGIN:VCARD\r\nN:A;B\r\nEND:VCARD\r\n",
       "the file is truncated: the card that begins on line 1 has no END:VCARD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    try {
      ReadContacts(c.file);
      // Reached just when nothing was thrown; without it a file wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const VCardError& error) {
      // Compares the text and not the pointers, and in full, so the message has to stay the single
      // line expected.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace emulator
