#include "KivTools/config/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "KivTools/config/data_files.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

TEST(LogTimeStamp, GivenATimeWeShouldWriteDayMonthAndTimeWithoutPadding) {
  const struct {
    platform::SystemTime time;
    std::u16string_view expected;
  } cases[] = {
      {{2024, 3, 0, 5, 7, 4, 9, 0}, u"5-3 7:4:9"},
      {{2024, 12, 0, 31, 23, 59, 58, 999}, u"31-12 23:59:58"},
      {{2024, 1, 0, 1, 0, 0, 0, 0}, u"1-1 0:0:0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogTimeStamp(c.time), c.expected);
  }
}

// A device after its first start: the log holds only its header.
class EventLogOnDevice : public ::testing::Test {
 protected:
  void SetUp() override { CreateDataFiles(); }

  std::string Read() const {
    std::ifstream in(m_device.HostPath(EventLogPath()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void Write(std::string_view bytes) {
    std::ofstream(m_device.HostPath(EventLogPath()), std::ios::binary | std::ios::trunc) << bytes;
  }
  // As the switch options dialog writes it.
  void SwitchLogging(std::u16string_view value) {
    ConfigFile log;
    log.Open(EventLogPath());
    log.SetValue(u"LogMessages", value);
    log.Save();
  }

  test::TestDevice m_device;
};

TEST_F(EventLogOnDevice, GivenAFreshLogWeShouldAppendNothing) {
  EventLog log;
  EXPECT_FALSE(log.enabled());
  log.Append(u"\n1-2 3:4:5  ****Apply Mode****");
  EXPECT_EQ(Read(), "Log File\r\n\r\n");
}

TEST_F(EventLogOnDevice, GivenLoggingSwitchedOnWeShouldAppendRecordsAfterTheHeader) {
  SwitchLogging(u"1");
  EventLog log;
  EXPECT_TRUE(log.enabled());
  EXPECT_EQ(log.firstLine(), u"<LogMessages : 1>");
  log.Append(u"\n1-2 3:4:5  ****Apply Mode****");
  log.Append(u"\n\t- Volume Settings Applied 0s");
  EXPECT_EQ(Read(),
            "<LogMessages : 1>\r\n\r\nLog File\r\n\r\n\r\n1-2 3:4:5  ****Apply Mode****\r\n\t- "
            "Volume Settings Applied 0s");
}

TEST_F(EventLogOnDevice, GivenLoggingSwitchedOffWeShouldKeepTheLineAndAppendNothing) {
  SwitchLogging(u"1");
  EventLog().Append(u"\nrecord");
  SwitchLogging(u"0");
  const std::string before = Read();
  EXPECT_EQ(before.substr(0, 19), "<LogMessages : 0>\r\n");
  EventLog log;
  EXPECT_FALSE(log.enabled());
  log.Append(u"\nanother");
  EXPECT_EQ(Read(), before);
}

TEST_F(EventLogOnDevice, GivenAFirstLineWeShouldSwitchOnForAnyOneInIt) {
  const struct {
    std::string_view bytes;
    bool enabled;
  } cases[] = {
      {"Log File 1\r\n", true},
      {"<LogMessages : 0>\r\n1\r\n", false},
      {"<LogMessages : 10>\r\n", true},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    Write(c.bytes);
    EXPECT_EQ(EventLog().enabled(), c.enabled);
  }
}

TEST_F(EventLogOnDevice, GivenAChangeAfterCreationWeShouldKeepTheSwitchReadAtCreation) {
  EventLog off;
  SwitchLogging(u"1");
  EventLog on;
  SwitchLogging(u"0");
  off.Append(u"\nfrom off");
  on.Append(u"\nfrom on");
  EXPECT_EQ(Read(), "<LogMessages : 0>\r\n\r\nLog File\r\n\r\n\r\nfrom on");
}

TEST_F(EventLogOnDevice, GivenAMissingLogWeShouldStayOff) {
  std::filesystem::remove(m_device.HostPath(EventLogPath()));
  EventLog log;
  EXPECT_FALSE(log.enabled());
  log.Append(u"\nrecord");
  EXPECT_FALSE(std::filesystem::exists(m_device.HostPath(EventLogPath())));
}

TEST_F(EventLogOnDevice, GivenALongLogWeShouldSwitchItWithoutLosingRecords) {
  SwitchLogging(u"1");
  EventLog log;
  std::string records;
  for (int i = 0; i < 400; ++i) {
    log.Append(u"\n1-2 3:4:5  ****Apply Mode****");
    records += "\r\n1-2 3:4:5  ****Apply Mode****";
  }
  ASSERT_GT(records.size(), 5500u);
  SwitchLogging(u"0");
  EXPECT_EQ(Read(), "<LogMessages : 0>\r\n\r\nLog File\r\n\r\n" + records);
}

}  // namespace
}  // namespace kiv
