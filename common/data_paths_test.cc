/*
 * Checks the path functions against three module paths: one in a nested folder, one in a top-level
 * folder and one without a backslash. The outer loop sets the module name and the inner one
 * compares each path with the folder plus the case's relative part. With the bare "KivTools.exe"
 * the folder is empty, so the expected path is the relative part alone.
 */
#include "common/data_paths.h"
#include "tests/support/test_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kiv {
namespace {

struct PathCase {
  const char* file;
  // Held as a callable, not a finished string, because the table is built before the test sets a
  // module; the path has to be computed inside the loop.
  std::function<std::u16string()> path;
  std::u16string_view relative;
};

const PathCase kCases[] = {
    {"global", [] { return GlobalConfigPath(); }, u"\\KivModes\\KivPhone.txt"},
    {"mode 4", [] { return ModeFilePath(4); }, u"\\KivModes\\KivMode4.txt"},
    {"mode as text", [] { return ModeFilePath(u"7"); }, u"\\KivModes\\KivMode7.txt"},
    {"mode as empty text", [] { return ModeFilePath(u""); }, u"\\KivModes\\KivMode.txt"},
    {"list 2", [] { return CallFilterListPath(2); }, u"\\KivCallFilter\\KivList2.txt"},
    {"list as text", [] { return CallFilterListPath(u"5"); }, u"\\KivCallFilter\\KivList5.txt"},
    {"cell file", [] { return CellIdFilePath(); }, u"\\KivLocID.txt"},
    {"log", [] { return EventLogPath(); }, u"\\KivLog.txt"},
    {"language", [] { return LanguageFilePath(); }, u"\\KivLang\\KivLang.txt"},
    {"main program", [] { return MainProgramPath(); }, u"\\KivTools.exe"},
    {"wake-up helper", [] { return WakeUpProgramPath(); }, u"\\KivWakeUp.exe"},
};

TEST(DataPaths, GivenAModulePathWeShouldPutEveryFileUnderItsFolderOrTheRoot) {
  const struct {
    std::u16string_view module;
    std::u16string_view folder;
  } modules[] = {
      {u"\\Program Files\\Kivanta\\KivTools.exe", u"\\Program Files\\Kivanta"},
      {u"\\Storage Card\\KivWakeUp.exe", u"\\Storage Card"},
      {u"KivTools.exe", u""},
  };
  for (const auto& m : modules) {
    test::TestDevice::SetProcessModule(m.module);
    for (const PathCase& c : kCases) {
      SCOPED_TRACE(c.file);
      EXPECT_EQ(c.path(), std::u16string(m.folder) + std::u16string(c.relative));
    }
  }
  // Leaves an empty module path behind instead of the last round's "KivTools.exe".
  test::TestDevice::SetProcessModule(u"");
}

}  // namespace
}  // namespace kiv
