/*
 * Checks that listing a folder of the emulated device keeps three outcomes apart: entries found, a
 * readable folder where nothing matches, and a path that leads to no readable folder. The fixture
 * builds a small tree under a temporary device root, and one table of patterns runs through both
 * ListFiles and FindFiles, whose entry counts must agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/emulated/storage/device_root.h"
#include "platform/file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kivlist-XXXXXX";
    m_root = ::mkdtemp(pattern);
    // Windows ends up holding Empty and Alarm1.wav, the 2 of the first case, so *.* must also
    // match a name without a dot.
    fs::create_directories(m_root / "fs" / "Windows" / "Empty");
    std::ofstream(m_root / "fs" / "Windows" / "Alarm1.wav") << "RIFF";
    emulated::SetDeviceRoot(m_root);
  }
  void TearDown() override {
    emulated::SetDeviceRoot(std::nullopt);
    fs::remove_all(m_root);
  }

  fs::path m_root;
};

// Given a pattern, the listing should tell found entries, a folder with
// nothing that matches and a folder that cannot be read apart.
TEST_F(FileListingTest, TellsNothingFoundApartFromFailures) {
  const struct {
    std::u16string pattern;
    size_t entries;
    uint32_t error;
  } cases[] = {
      {u"\\Windows\\*.*", 2, 0},
      {u"\\*.*", 1, 0},
      {u"\\Windows\\Empty\\*.*", 0, ERROR_NO_MORE_FILES},
      {u"\\Windows\\*.mid", 0, ERROR_NO_MORE_FILES},
      {u"\\Windows\\Missing\\*.*", 0, ERROR_PATH_NOT_FOUND},
      {u"\\Windows\\Alarm1.wav\\*.*", 0, ERROR_PATH_NOT_FOUND},
      {u"\\..\\..\\*.*", 0, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    FolderListing listing = ListFiles(c.pattern);
    EXPECT_EQ(listing.entries.size(), c.entries);
    EXPECT_EQ(listing.error, c.error);
    EXPECT_EQ(FindFiles(c.pattern).size(), c.entries);
  }
}

}  // namespace
}  // namespace platform
