// A mode that turns the display: the screen the device reports, the open
// window laid out and painted at the turned size, and a tap on it there.
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class TurnedDisplay : public Scenario {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-16 09:00:00"});
    Ok({"exec", "KivTools", "Boot"});
  }
  std::string FirstLines(int count) const {
    std::istringstream screen(Ok({"screen"}));
    std::string lines;
    std::string line;
    for (int i = 0; i < count && std::getline(screen, line); ++i) {
      lines += line + "\n";
    }
    return lines;
  }
};

// Given the tools window open and a mode whose screen setting is
// "Landscape Right", the switch should turn the screen to 320 x 240, the
// window should fill it and be painted at that size, and a tap beyond the
// portrait width should land on it; the report names the turn.
TEST_F(TurnedDisplay, TheOpenWindowFillsTheTurnedScreen) {
  Ok({"exec", "KivTools", "Tools"});
  const std::string window = FirstLines(1);
  ASSERT_TRUE(window.ends_with(" \"KivTools\" 0,0,240,320\n")) << window;
  SetValue(4, "ScreenState", "4");  // Landscape Right
  Ok({"exec", "KivTools", "SetMode", "4"});
  const std::string turned = window.substr(0, window.find(" 0,0,")) + " 0,0,320,240\n";
  EXPECT_EQ(FirstLines(2), turned + "  paint fill 0,0,320,240 0xCC9966\n");
  const std::string json = Ok({"screen", "--json"});
  EXPECT_NE(json.find("\"height\":240"), std::string::npos);
  EXPECT_NE(json.find("\"orientation\":90"), std::string::npos);
  EXPECT_NE(json.find("\"width\":320"), std::string::npos);
  EXPECT_EQ(Kivdevice({"tap", "300", "220"}).exitCode, 0);
  EXPECT_NE(Ok({"switches", "--last", "1"})
                .find("  Screen (orientation): not recorded -> "
                      "Landscape Right\n"),
            std::string::npos)
      << Ok({"switches", "--last", "1"});

  SetValue(4, "ScreenState", "2");  // Portrait
  Ok({"exec", "KivTools", "SetMode", "4"});
  EXPECT_EQ(FirstLines(2), window + "  paint fill 0,0,240,320 0xCC9966\n");
  EXPECT_EQ(Kivdevice({"tap", "300", "220"}).exitCode, 1);  // off the screen now
}

}  // namespace
}  // namespace kiv::test
