// Windows ended by their close message, as the system closes them, sent with
// `kivdevice close`; taps at screen points as a finger gives them (base
// units are pixels on this 96 dpi device).
#include <filesystem>
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class CloseMessage : public Scenario {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-14 08:00:00"});
    ASSERT_EQ(m_device.Run("KivTools", {"Tools"}), 0);
  }
  void Tap(int x, int y) const { Ok({"tap", std::to_string(x), std::to_string(y)}); }
  // The topmost window with its controls, as `screen` prints it.
  std::string TopWindow() const {
    std::string screen = Ok({"screen"});
    return screen.substr(0, screen.find("\nwindow ", 1));
  }
  void Close() const { Ok({"close", "KivTools"}); }
};

// Given the settings editor with a change, the contacts picker closed with
// "All" selected should add nothing, and the editor closed should end
// without the save question, its change dropped; every close is journaled.
TEST_F(CloseMessage, ThePickerAddsNothingAndTheEditorEndsWithoutAsking) {
  Ok({"contacts", "add", "--first", "Ann", "--last", "Lee", "--mobile", "0611"});
  Tap(120, 90);  // "Configure"
  Tap(140, 45);  // the page list: down to "Call Filter"
  for (int i = 0; i < 10; ++i) {
    Ok({"key", "down"});
  }
  Ok({"key", "return"});
  Tap(10, 68);    // the Enable box: a change
  Tap(120, 160);  // "Accepted Numbers List"
  Tap(20, 15);    // "+"
  ASSERT_NE(TopWindow().find("item \"Ann Lee\" \"0611\""), std::string::npos) << TopWindow();
  Tap(55, 210);  // "All"
  Close();
  ASSERT_NE(TopWindow().find("\"Validate\""), std::string::npos) << "back in the list";
  EXPECT_EQ(TopWindow().find("\"0611\""), std::string::npos) << "nothing added";
  Tap(185, 210);  // "Cancel"

  Close();
  EXPECT_EQ(TopWindow().find("You changed a setting"), std::string::npos);
  EXPECT_NE(TopWindow().find("\"Configure\""), std::string::npos) << "the tools window";
  EXPECT_EQ(Value(3, "EnableTransfer"), "0");
  EXPECT_EQ(CountNew(m_device.JournalLines(), "PostMessage \"KivTools\" 0x10 0 0"), 2);
}

// Given the file browser of the mode manager, the close message should hand
// back the path tapped last, which lands in the folder box.
TEST_F(CloseMessage, TheBrowserGivesTheLastTappedPath) {
  std::filesystem::create_directories(HostFile("\\Card"));
  Tap(120, 60);   // "Manage"
  Tap(200, 137);  // "..."
  Tap(19, 18);    // the root's expand button
  ASSERT_NE(TopWindow().find("item   \"Card\""), std::string::npos) << TopWindow();
  Tap(70, 35);  // "Card", the first row under the root
  Close();
  EXPECT_NE(TopWindow().find("Edit \"\\\\Card\""), std::string::npos) << TopWindow();
}

// Given no window of the title, close should say so and fail.
TEST_F(CloseMessage, ANameNoWindowHasFails) {
  CommandResult result = Kivdevice({"close", "Nothing"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "kivdevice: no window \"Nothing\"\n");
}

}  // namespace
}  // namespace kiv::test
