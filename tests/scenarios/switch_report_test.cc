// What a switch changed, told by kivdevice from what the device recorded.
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class SwitchReport : public Scenario {
 protected:
  void SetUp() override { Ok({"clock", "set", "2026-12-16 09:00:00"}); }

  std::vector<std::string> ReportLines(const std::vector<std::string>& args) const {
    std::vector<std::string> words = {"switches"};
    words.insert(words.end(), args.begin(), args.end());
    std::istringstream out(Ok(words));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Given a fresh device switched by hand to Loud, the report should name
// the switch, its cause and each value it changed with before and after in
// words; the values written as they were are only counted.
TEST_F(SwitchReport, NamesTheLastSwitchAndWhatItChanged) {
  Ok({"exec", "KivTools", "SetMode", "4"});
  const std::vector<std::string> lines = ReportLines({"--last", "1"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "2026-12-16 09:00:00  Normal -> Loud  (by hand)");
  for (const char* change : {
           "  System Volume: 60% -> 100%",
           "  Phone Volume: 60% -> 100%",
           "  Phone Volume (ring level): 3 of 5 -> 5 of 5",
           "  Speaker Volume: 60% -> 100%",
           "  AutoPickUp after ... Rings: 2 rings -> 3 rings",
           "  Brightness level (on battery): 5 -> 8",
           "  On battery power - Turn off device if not used for: 180 s -> 120 s",
           "  Turn Backlight off after (on battery), time: 60 s -> 240 s",
           "  Notifications: Alarms (Flash for): 5 minutes -> 10 minutes",
       }) {
    EXPECT_TRUE(Has(lines, change)) << change << "\n" << Ok({"switches", "--last", "1"});
  }
  // The ring type is the profile's: written, not changed.
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.starts_with("  Ring Mode:")) << line;
  }
  EXPECT_TRUE(lines.back().ends_with(" values written unchanged")) << lines.back();
  EXPECT_NE(lines.back(), "  0 values written unchanged");
}

// Given the same mode applied twice, the second switch should change
// nothing and count every value it wrote; the first stays as it was.
TEST_F(SwitchReport, ASwitchToTheSameModeChangesNothing) {
  Ok({"exec", "KivTools", "SetMode", "4"});
  Ok({"exec", "KivTools", "SetMode", "4"});
  const std::vector<std::string> lines = ReportLines({});
  EXPECT_TRUE(Has(lines, "2026-12-16 09:00:00  Normal -> Loud  (by hand)"));
  const auto second =
      std::find(lines.begin(), lines.end(), "2026-12-16 09:00:00  Loud -> Loud  (by hand)");
  ASSERT_NE(second, lines.end()) << Ok({"switches"});
  ASSERT_EQ(lines.end() - second, 3) << Ok({"switches"});
  EXPECT_TRUE(second[1].starts_with("  journal ")) << second[1];
  EXPECT_TRUE(second[2].ends_with(" values written unchanged")) << second[2];
}

// Given the volume keys pressed after a switch, the system volume should
// step as the device steps it, and no switch should be taken for it.
TEST_F(SwitchReport, TheVolumeKeysAreNoSwitch) {
  Ok({"exec", "KivTools", "SetMode", "3"});
  Ok({"key", "volup"});
  EXPECT_EQ(Ok({"reg", "get", "HKCU", "\\ControlPanel\\Volume", "Volume"}),
            "REG_DWORD 0xFFFFFFFF\n");
  Ok({"key", "voldown"});
  Ok({"key", "voldown"});
  EXPECT_EQ(Ok({"reg", "get", "HKCU", "\\ControlPanel\\Volume", "Volume"}),
            "REG_DWORD 0x99999999\n");
  const std::vector<std::string> lines = ReportLines({});
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return !line.starts_with(" "); }),
            1)
      << Ok({"switches"});
  EXPECT_NE(Ok({"why", "--days", "1"}).find("last  2026-12-16 09:00:00  by hand"),
            std::string::npos);
}

// Given the event log on, the report should give the application's steps
// with their seconds as the programs logged them.
TEST_F(SwitchReport, GivesTheEventLogsStepsWhereLoggingIsOn) {
  Ok({"exec", "KivTools", "SetMode", "2"});
  Write(Kivanta("KivLog.txt"), "1 Log File\r\n");
  Ok({"exec", "KivTools", "SetMode", "4"});
  const std::vector<std::string> lines = ReportLines({"--last", "1"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "2026-12-16 09:00:00  Quiet -> Loud  (by hand)");
  EXPECT_TRUE(Has(lines, "  Volume Settings Applied: 0 s")) << Ok({"switches", "--last", "1"});
  EXPECT_TRUE(Has(lines, "  Ring Mode: Vibrate Then Ring -> Vibrate And Ring"));
  const std::string json = Ok({"switches", "--last", "1", "--json"});
  EXPECT_NE(json.find("\"timing\":\"event log\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"title\":\"Quiet -> Loud\""), std::string::npos) << json;
}

}  // namespace
}  // namespace kiv::test
