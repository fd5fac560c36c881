#include "emulator/app/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace emulator::cli {
namespace {

// Given the command table, every command should be found by its name and
// shown in the help under that name, once.
TEST(CommandTable, EveryCommandIsDispatchedAndHelpedUnderItsName) {
  std::ostringstream help;
  PrintHelp(help);
  std::set<std::string_view> names;
  for (const CommandEntry& entry : Commands()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(names.insert(entry.name).second) << "listed twice";
    EXPECT_EQ(FindCommand(entry.name), &entry);
    std::string synopsis = "  " + std::string(entry.name);
    EXPECT_TRUE(entry.usage.starts_with(synopsis + " ") || entry.usage.starts_with(synopsis + "\n"))
        << entry.usage;
    EXPECT_NE(help.str().find(entry.usage), std::string::npos);
  }
  EXPECT_EQ(FindCommand("help"), nullptr);
  EXPECT_EQ(FindCommand(""), nullptr);
}

}  // namespace
}  // namespace emulator::cli
