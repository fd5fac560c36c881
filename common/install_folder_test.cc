/*
 * Checks the cut at the last backslash on literal paths, without a device: a backslash at index 0
 * and a missing one both give an empty folder, and a trailing one loses just itself.
 */
#include "common/install_folder.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(InstallFolder, GivenAModulePathWeShouldCutTheFileNameAndItsBackslash) {
  const struct {
    std::u16string_view modulePath;
    std::u16string_view folder;
  } cases[] = {
      {u"\\Program Files\\Kivanta\\KivTools.exe", u"\\Program Files\\Kivanta"},
      {u"\\KivTools.exe", u""},
      {u"KivTools.exe", u""},
      {u"", u""},
      {u"\\Storage Card\\Kiv\\", u"\\Storage Card\\Kiv"},
      {u"\\a\\b\\c\\KivWakeUp.exe", u"\\a\\b\\c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstallFolderOf(c.modulePath), c.folder);
  }
}

}  // namespace
}  // namespace kiv
