/*
 * Runs CheckCellSwitch on a test device and checks what it leaves behind: the global mode values,
 * the exact bytes of the cell log and the number of times a mode was applied. Reset gives each
 * test the same start with mode 3 current, and the tests then change single values before
 * reporting a cell.
 */
#include "KivTools/switching/cell_switch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KivTools/modes/apply_test_fixture.h"
#include "KivTools/switching/switching_test_util.h"

namespace kiv {
namespace {

using test::Global;
using test::SetGlobal;
using test::SetModeValue;

constexpr std::u16string_view kCells = u"CellLacID";
const std::string kFirstLine = "<TimeInterval : 0:15>\r\n";

class CellSwitchOnDevice : public test::ApplyFixture {
 protected:
  void SetUp() override {
    ApplyFixture::SetUp();
    Reset();
  }

  // Watching and switching on, mode 3 current, no mode lists a cell, the
  // cell log holds its interval line.
  void Reset() {
    test::ResetSwitchFiles(kCells);
    SetGlobal(u"WatchCellID", u"1");
    SetGlobal(u"SwitchCellID", u"1");
    // A cut drops the blank line after the interval line too, so it shows even in a short log.
    WriteCellLog(kFirstLine + "\r\n");
    m_logBefore = ReadLog();
  }

  std::filesystem::path CellLogHostPath() const { return m_device.HostPath(CellIdFilePath()); }
  void WriteCellLog(const std::string& bytes) const {
    // Binary mode keeps "\r\n" as given, and the temporary stream closes at the end of the
    // statement, before the file is read again.
    std::ofstream(CellLogHostPath(), std::ios::binary) << bytes;
  }
  std::string CellLog() const {
    std::ifstream in(CellLogHostPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  int Applications() const { return test::CountApplications(NewLog()); }
};

TEST_F(CellSwitchOnDevice, GivenCellWatchingWeShouldLogEveryReport) {
  SetGlobal(u"SwitchCellID", u"0");
  SetModeValue(2, kCells, u"1234-5678/");
  CheckCellSwitch(1234, 5678);
  CheckCellSwitch(1234, 5678);
  // The same cell reported twice gives two lines, and minute 4 is written without a leading zero.
  EXPECT_EQ(CellLog(), kFirstLine + "\r\n7:4 : 1234-5678\r\n7:4 : 1234-5678\r\n");
  EXPECT_EQ(Global(u"DefaultMode"), u"3") << "cell switching off: only logged";
  EXPECT_EQ(Applications(), 0);

  SetGlobal(u"WatchCellID", u"0");
  CheckCellSwitch(1, 2);
  EXPECT_EQ(CellLog(), kFirstLine + "\r\n7:4 : 1234-5678\r\n7:4 : 1234-5678\r\n");
}

// lists pairs modes with their cell lists. defaultMode, switchMode and applications are the
// expected results, with "-1" where no target was recorded.
struct CellCase {
  const char* name;
  std::vector<std::pair<int, std::u16string>> lists;
  std::u16string hold;
  std::u16string currentSwitchCellId;
  uint32_t lac;
  uint32_t cellId;
  std::u16string defaultMode;
  std::u16string switchMode;
  int applications;
};

TEST_F(CellSwitchOnDevice, GivenModesListingTheCellWeShouldSwitchAsTheHoldAllows) {
  // Lists are searched as text and never parsed, so the overlong number simply fails to match
  // "12345-1". With 2 and 4 listing the cell, both are applied in turn, hence two applications and
  // 4 left current. Under the lock hold, 2 and then 5 are recorded instead: 5 remains as the
  // target, 3 stays current and nothing is applied.
  const std::vector<CellCase> cases = {
      {"listed", {{2, u"1234-5678/"}}, u"1", u"1", 1234, 5678, u"2", u"-1", 1},
      {"substring", {{2, u"112-345/"}}, u"1", u"1", 12, 34, u"2", u"-1", 1},
      {"second of several", {{5, u"1-1/1234-5678/9-9/"}}, u"1", u"1", 1234, 5678, u"5", u"-1", 1},
      {"without its slash", {{2, u"1234-5678"}}, u"1", u"1", 1234, 5678, u"2", u"-1", 1},
      {"two modes: highest last", {{2, u"7-7/"}, {4, u"7-7/"}}, u"1", u"1", 7, 7, u"4", u"-1", 2},
      {"current mode listing it too",
       {{3, u"7-7/"}, {6, u"7-7/"}},
       u"1",
       u"1",
       7,
       7,
       u"6",
       u"-1",
       1},
      {"only the current mode", {{3, u"7-7/"}}, u"1", u"1", 7, 7, u"3", u"-1", 0},
      {"calendar hold still switches", {{2, u"7-7/"}}, u"8", u"1", 7, 7, u"2", u"-1", 1},
      {"lock hold records", {{2, u"7-7/"}, {5, u"7-7/"}}, u"10", u"1", 7, 7, u"3", u"5", 0},
      {"current mode stays put", {{2, u"7-7/"}}, u"1", u"0", 7, 7, u"3", u"-1", 0},
      {"current mode value 01", {{2, u"7-7/"}}, u"1", u"01", 7, 7, u"2", u"-1", 1},
      {"other cell", {{2, u"1234-5679/"}}, u"1", u"1", 1234, 5678, u"3", u"-1", 0},
      {"garbage list", {{2, u"xx/--/:/"}}, u"1", u"1", 7, 7, u"3", u"-1", 0},
      {"missing dash", {{2, u"77/"}}, u"1", u"1", 7, 7, u"3", u"-1", 0},
      {"huge numbers", {{2, u"99999999999999999999-1/"}}, u"1", u"1", 12345, 1, u"3", u"-1", 0},
      {"largest cell numbers",
       {{2, u"-1--1/"}},
       u"1",
       u"1",
       0xFFFFFFFF,
       0xFFFFFFFF,
       u"2",
       u"-1",
       1},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the lists and the switch left by the row before. It must come ahead of the row's own
    // values, which it would otherwise overwrite.
    Reset();
    SetGlobal(u"SwitchOption", c.hold);
    SetModeValue(3, u"SwitchCellID", c.currentSwitchCellId);
    for (const auto& [mode, cells] : c.lists) {
      SetModeValue(mode, kCells, cells);
    }
    CheckCellSwitch(c.lac, c.cellId);
    EXPECT_EQ(Global(u"DefaultMode"), c.defaultMode);
    EXPECT_EQ(Global(u"SwitchMode"), c.switchMode);
    EXPECT_EQ(Global(u"SwitchOption"), c.hold);
    EXPECT_EQ(Applications(), c.applications);
  }
}

TEST_F(CellSwitchOnDevice, GivenTwoModesListingTheSameCellWeShouldAlternateBetweenThem) {
  SetModeValue(2, kCells, u"7-7/");
  SetModeValue(4, kCells, u"7-7/");
  std::vector<std::u16string> current;
  for (int report = 0; report < 4; ++report) {
    CheckCellSwitch(7, 7);
    current.push_back(Global(u"DefaultMode"));
  }
  // From 3, modes 2 and 4 are applied in turn and 4 stays. After that the current one is skipped,
  // so each report moves to the other.
  EXPECT_EQ(current, (std::vector<std::u16string>{u"4", u"2", u"4", u"2"}));
}

TEST_F(CellSwitchOnDevice, GivenALogPastItsLimitWeShouldKeepOnlyItsFirstLine) {
  std::string log = kFirstLine + "\r\n";
  // The fill starts at 25 bytes and grows by 19 a line to 59989. The first report adds 11 and
  // lands on exactly 60000, which is kept; the second goes past it and triggers the cut.
  while (log.size() + 18 <= kCellLogLimit) {
    log += "12:30 : 1234-5678\r\n";
  }
  WriteCellLog(log);
  CheckCellSwitch(1, 2);
  EXPECT_EQ(CellLog(), log + "7:4 : 1-2\r\n") << "at the limit itself nothing is cut";
  CheckCellSwitch(1, 2);
  EXPECT_EQ(CellLog(), kFirstLine);
}

TEST_F(CellSwitchOnDevice, GivenAHugeLogWithoutLineEndsWeShouldStillCutItDown) {
  // With no line end, the report joins the 3 MiB line. The cut keeps 148 characters and ends the
  // line, so the second report gets its own.
  WriteCellLog(std::string(3 << 20, 'x'));
  CheckCellSwitch(1, 2);
  EXPECT_EQ(CellLog(), std::string(kCellLogFirstLineChars - 1, 'x') + "\r\n");
  CheckCellSwitch(1, 2);
  EXPECT_EQ(CellLog(), std::string(kCellLogFirstLineChars - 1, 'x') + "\r\n7:4 : 1-2\r\n");
}

TEST_F(CellSwitchOnDevice, GivenNoCellLogWeShouldStartOneWithTheReport) {
  std::filesystem::remove(CellLogHostPath());
  CheckCellSwitch(1, 2);
  // The log is created by the append itself, without an interval line.
  EXPECT_EQ(CellLog(), "7:4 : 1-2\r\n");
}

}  // namespace
}  // namespace kiv
