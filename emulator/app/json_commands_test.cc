// kivdevice's --json: one JSON value from the same code as the web screen's
// API, so that scripts never parse prose.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "emulator/app/commands.h"
#include "emulator/explain/device_view.h"
#include "tests/support/test_device.h"

namespace emulator::cli {
namespace {

using nlohmann::json;

class JsonCommandsTest : public ::testing::Test {
 protected:
  json Run(const std::vector<std::string>& words) {
    CommandOutput output = RunCommand(words, m_device.root(), KIV_BIN_DIR);
    EXPECT_EQ(output.exitCode, 0) << output.err;
    return json::parse(output.out, nullptr, false);
  }

  kiv::test::TestDevice m_device;
};

struct JsonCase {
  std::vector<std::string> words;
  json (*same)();  // the API's view of the same data
};

// Given each command that offers --json, we should print exactly what the
// web screen's API answers, with quotes and accents intact.
TEST_F(JsonCommandsTest, PrintTheApiViews) {
  ASSERT_EQ(RunCommand({"calendar", "add", "--start", "2026-12-16 10:00", "--end",
                        "2026-12-16 11:00", "--subject", "Say \"hi\" \u00e0 Caf\u00e9"},
                       m_device.root(), KIV_BIN_DIR)
                .exitCode,
            0);
  ASSERT_EQ(
      RunCommand({"contacts", "add", "--first", "Ann", "--last", "L\u00e9e", "--mobile", "0612"},
                 m_device.root(), KIV_BIN_DIR)
          .exitCode,
      0);
  const JsonCase cases[] = {
      {{"screen", "--json"}, ScreenJson},
      {{"states", "--json"}, StatesJson},
      {{"wakeups", "--json"}, WakeupsJson},
      {{"radio", "state", "--json"}, RadioStateJson},
      {{"calendar", "list", "--json"}, CalendarJson},
      {{"contacts", "list", "--json"}, ContactsJson},
  };
  for (const JsonCase& c : cases) {
    json printed = Run(c.words);
    ASSERT_FALSE(printed.is_discarded()) << c.words[0];
    EXPECT_EQ(printed, c.same()) << c.words[0];
  }
  EXPECT_EQ(Run({"calendar", "list", "--json"})[0]["subject"], "Say \"hi\" \u00e0 Caf\u00e9");
  EXPECT_EQ(Run({"contacts", "list", "--json"})[0]["last"], "L\u00e9e");
  Run({"reg", "set", "HKCU", "\\T", "N", "REG_SZ", "caf\u00e9 \"x\""});
  json journal = Run({"journal", "--since", "0", "--json"});
  ASSERT_FALSE(journal["entries"].empty());
  EXPECT_EQ(journal["last"], journal["entries"].back()["seq"]);
  EXPECT_NE(journal["entries"].back()["line"].get<std::string>().find("caf\u00e9"),
            std::string::npos);
  EXPECT_EQ(RunCommand({"radio", "answer", "--json"}, m_device.root(), KIV_BIN_DIR).exitCode, 2);
}

}  // namespace
}  // namespace emulator::cli
