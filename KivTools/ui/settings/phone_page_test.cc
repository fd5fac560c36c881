#include "KivTools/ui/settings/phone_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"
#include "common/code_mask.h"
#include "common/text.h"
#include "platform/registry.h"

namespace kiv {
namespace {

using platform::Hwnd;
using ::testing::ElementsAre;

class PhonePageTest : public test::EditorFixture {
 public:
  void OpenPhonePage() {
    OpenEditor();
    ChoosePage(test::kPhonePage);
  }
  void Reopen() {
    driver().Close();
    m_driver.reset();
    OpenPhonePage();
  }
  Hwnd RingTypes() { return At(20, 78); }
  Hwnd RingTones() { return At(20, 102); }
  Hwnd SimField() { return At(145, 124); }
  std::vector<std::u16string> Items(Hwnd list) {
    std::vector<std::u16string> texts;
    for (const auto& item : State(list).items) {
      texts.push_back(item.texts.at(0));
    }
    return texts;
  }
};

// Given a stored ring type, the list should show its name (ignoring case);
// an empty or unknown one shows "No Change", which stores "".
TEST_F(PhonePageTest, ShowsAndStoresTheRingType) {
  const struct {
    std::u16string_view stored;
    int position;
  } cases[] = {{u"APW3R", 3}, {u"", 0}, {u"zz", 0}, {u"av1w1", 17}};
  for (const auto& c : cases) {
    SetModeValues(3, {{u"Ring Mode", c.stored}});
    OpenPhonePage();
    EXPECT_EQ(State(RingTypes()).selected, c.position);
    driver().Close();
    m_driver.reset();
  }
  OpenPhonePage();
  Choose(RingTypes(), 2);
  EXPECT_EQ(State(RingTypes()).text, u"Flash");
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Ring Mode"), u"af1w60f0");
  Choose(RingTypes(), 0);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Ring Mode"), u"");
}

// Given the ring category's folder, the ring tones should come from it and
// from \windows; \windows itself, or a category that cannot be read, means
// \windows\rings.
TEST_F(PhonePageTest, ListsTheRingTonesOfTheRingFolder) {
  const std::vector<std::u16string> rings = {u"Classic.mid", u"Mystic.wma", u"Ring1.wav",
                                             u"Ring2.wav",   u"Trill.mp3",  u"Voicbeep.wma"};
  const struct {
    const char* given;
    std::u16string_view directory;  // empty: a value that is not text
    std::vector<std::u16string> tones;
  } cases[] = {
      {"the profile's folder", u"\\Windows\\Rings\\*.*", rings},
      {"\\windows", u"\\WINDOWS\\*.*", rings},
      {"no readable value", u"", rings},
      {"a folder that does not exist", u"\\Nowhere\\*.*", {u"Voicbeep.wma"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    auto key = platform::RegKey::Create(platform::Hive::CurrentUser,
                                        u"\\ControlPanel\\SoundCategories\\Ring");
    ASSERT_TRUE(key);
    if (c.directory.empty()) {
      key->SetDword(u"Directory", 1);
    } else {
      key->SetString(u"Directory", c.directory);
    }
    OpenPhonePage();
    EXPECT_EQ(Items(RingTones()), c.tones);
    driver().Close();
    m_driver.reset();
  }
}

// Given a stored ring tone, the list should select the first entry that
// begins with it and its switch be on; an empty one greys the list.
TEST_F(PhonePageTest, ShowsAndStoresTheRingTone) {
  const struct {
    std::u16string_view stored;
    bool on;
    std::u16string_view shown;
  } cases[] = {{u"mystic ", false, u"Classic.mid"},
               {u"RING2", true, u"Ring2.wav"},
               {u"", false, u"Classic.mid"},
               {u"gone", true, u"Classic.mid"}};
  for (const auto& c : cases) {
    SetModeValues(3, {{u"Ring Tone", c.stored}});
    OpenPhonePage();
    EXPECT_EQ(State(At(212, 102)).check, c.stored.empty() ? 0 : 1);
    EXPECT_EQ(State(RingTones()).enabled, !c.stored.empty());
    if (c.on) {
      EXPECT_EQ(State(RingTones()).text, c.shown);
    }
    driver().Close();
    m_driver.reset();
  }
  SetModeValues(3, {{u"Ring Tone", u""}});
  OpenPhonePage();
  TapAt(212, 102);
  EXPECT_TRUE(State(RingTones()).enabled);
  Choose(RingTones(), 2);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Ring Tone"), u"Ring1.wav");
  TapAt(212, 102);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Ring Tone"), u"");
}

// Given a typed SIM code of nine digits, eight should be kept, and each
// keystroke stores the masked code with its length; the field shows stars.
TEST_F(PhonePageTest, MasksTheSimCodeOnEveryKeystroke) {
  OpenPhonePage();
  EXPECT_FALSE(State(SimField()).enabled);
  TapAt(20, 124);
  EXPECT_TRUE(State(SimField()).focused);
  driver().Type(u"12");
  std::u16string masked = u"12";
  ApplyCodeMask(masked, 2);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Sim Len"), u"2");
  EXPECT_EQ(ModeValue(3, u"Sim Code"), masked);
  driver().Tap(SimField());
  driver().Type(u"3456789");
  EXPECT_EQ(State(SimField()).text, u"********");
  EXPECT_EQ(platform::GetWindowText(SimField(), 20), u"12345678");
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Sim Len"), u"8");
  EXPECT_EQ(ModeText(3).find(u"12345678"), std::u16string::npos);
  TapAt(20, 124);
  EXPECT_EQ(platform::GetWindowText(SimField(), 20), u"");
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"Sim Code"), u"");
}

// The first four-digit code whose masked form holds a ">".
std::u16string CodeMaskedWithGreaterThan() {
  for (int n = 0; n < 10000; ++n) {
    std::u16string code = Format(u"%d", {10000 + n}).substr(1);
    std::u16string masked = code;
    ApplyCodeMask(masked, masked.size());
    if (masked.find(u'>') != std::u16string::npos) {
      return code;
    }
  }
  return {};
}

// Given a code whose masked form holds a ">", it should read back whole
// after a save and a reopening, and a later code should leave no debris.
TEST_F(PhonePageTest, KeepsAMaskedCodeWithAGreaterThanWhole) {
  const std::u16string code = CodeMaskedWithGreaterThan();
  ASSERT_FALSE(code.empty());
  OpenPhonePage();
  TapAt(20, 124);
  driver().Type(code);
  driver().Tap(SaveButton());
  Reopen();
  EXPECT_EQ(State(At(20, 124)).check, 1);
  EXPECT_EQ(platform::GetWindowText(SimField(), 20), code);
  driver().Tap(SimField());
  driver().Key(platform::VK_BACK);
  driver().Key(platform::VK_BACK);
  driver().Tap(SaveButton());
  Reopen();
  EXPECT_EQ(platform::GetWindowText(SimField(), 20), code.substr(0, 2));
  const std::u16string text = ModeText(3);
  const size_t line = text.find(u"<Sim Code : ");
  ASSERT_NE(line, std::u16string::npos);
  EXPECT_EQ(text.substr(line + 14, 2), u">\r") << "debris after the code";
}

// Given automatic pick-up, the ring count should show and store; greying
// the page unchecks the switch on the screen only.
TEST_F(PhonePageTest, ShowsAndStoresTheAutomaticPickUp) {
  SetModeValues(3, {{u"AutoPickUp", u"1"}, {u"NbRingPickUp", u"4"}, {u"SpeakerPhone", u"1"}});
  OpenPhonePage();
  EXPECT_EQ(State(At(20, 145)).check, 1);
  EXPECT_EQ(State(At(175, 145)).selected, 3);
  EXPECT_TRUE(State(At(175, 145)).enabled);
  EXPECT_EQ(State(At(20, 175)).check, 1);
  ChooseAt(175, 145, 1);
  TapAt(20, 175);
  driver().Tap(EnableBox());
  EXPECT_EQ(State(At(20, 145)).check, 0);
  EXPECT_FALSE(State(At(175, 145)).enabled);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"AutoPickUp"), u"1");
  EXPECT_EQ(ModeValue(3, u"NbRingPickUp"), u"2");
  EXPECT_EQ(ModeValue(3, u"SpeakerPhone"), u"0");
  EXPECT_EQ(ModeValue(3, u"EnableRing"), u"0");
  // Enabled again, the switch stays off on the screen until it is used.
  driver().Tap(EnableBox());
  EXPECT_EQ(State(At(20, 145)).check, 0);
  TapAt(20, 145);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"AutoPickUp"), u"1");
  TapAt(20, 145);
  driver().Tap(SaveButton());
  EXPECT_EQ(ModeValue(3, u"AutoPickUp"), u"0");
  EXPECT_FALSE(State(At(175, 145)).enabled);
}

}  // namespace
}  // namespace kiv
