#include "KivTools/ui/mode_icons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivTools/resources/resources.h"
#include "KivTools/rules/mode_images.h"
#include "KivTools/rules/switch_state.h"
#include "KivTools/ui/dialog_conventions.h"
#include "common/install_folder.h"
#include "platform/file.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

using platform::DisplayItem;
using platform::Hwnd;

std::vector<uint8_t> Bmp(int width, int height) {
  std::vector<uint8_t> bytes(54, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  auto put = [&](size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) {
      bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
  };
  put(10, 54);
  put(14, 40);
  put(18, width);
  put(22, height);
  return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> Gif() {
  return {'G', 'I', 'F', '8', '9', 'a', 32, 0, 32, 0};
}

std::vector<uint8_t> Text(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

class ModeIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessDpiScale() = DpiScale{};
    platform::CreateDirectory(GetInstallFolder() + u"\\KivIcons");
    platform::WindowParams params;
    params.className = u"Dialog";
    params.title = u"KivGraph";
    params.rect = platform::Rect{0, 0, 200, 100};
    params.proc = [](Hwnd, uint32_t, platform::WParam, platform::LParam) { return 0; };
    m_window = platform::CreateWindow(std::move(params));
  }
  void TearDown() override {
    platform::DestroyWindow(m_window);
    ProcessDpiScale() = DpiScale{};
  }

  static std::u16string IconPath(std::u16string_view name) {
    return GetInstallFolder() + u"\\KivIcons\\" + std::u16string(name);
  }
  static void PutIcon(std::u16string_view name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::WriteFileBytes(IconPath(name), bytes));
  }

  // The images the icon drawing left in the window's display list.
  std::vector<DisplayItem> DrawnImages(int mode) {
    DrawModeIcon(m_window, ProgramModule(), mode, 0, 0);
    std::vector<DisplayItem> images;
    for (const DisplayItem& item : platform::GetDisplayList(m_window)) {
      if (item.kind == DisplayItem::Kind::Image) {
        images.push_back(item);
      }
    }
    return images;
  }

  test::TestDevice m_device;
  Hwnd m_window = Hwnd::None;
};

// Given user images of a mode in several forms, some of them broken, the
// first that loads in the order bmp, gif, jpg, png should be drawn, else
// the built-in image, and named so to the page; never a crash.
TEST_F(ModeIconsTest, DrawsTheFirstSourceThatLoads) {
  const std::vector<uint8_t> png = ModeImagePng(2, 32);
  const struct {
    const char* given;
    std::vector<std::pair<std::u16string, std::vector<uint8_t>>> files;
    std::u16string source;  // empty: the built-in image of mode 3
  } cases[] = {
      {"no user image", {}, u""},
      {"png and bmp", {{u"3.png", png}, {u"3.bmp", Bmp(32, 32)}}, u"3.bmp"},
      {"gif and png", {{u"3.gif", Gif()}, {u"3.png", png}}, u"3.gif"},
      {"a cut bmp before a png", {{u"3.bmp", Cut(Bmp(32, 32), 20)}, {u"3.png", png}}, u"3.png"},
      {"a text named gif", {{u"3.gif", Text("not an image at all")}}, u""},
      {"a cut png alone", {{u"3.png", Cut(png, 12)}}, u""},
      {"an empty jpg before a png", {{u"3.jpg", {}}, {u"3.png", png}}, u"3.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    for (std::u16string_view name : {u"3.bmp", u"3.gif", u"3.jpg", u"3.png"}) {
      platform::DeleteFile(IconPath(name));
    }
    for (const auto& [name, bytes] : c.files) {
      PutIcon(name, bytes);
    }
    std::vector<DisplayItem> images = DrawnImages(3);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].text, c.source.empty() ? u"res:119" : u"file:" + IconPath(c.source));
    // What the page is told the mode shows is what was drawn.
    EXPECT_EQ(ModePictureSource(GetInstallFolder(), 3, ScreenDensity::Normal), images[0].text);
    EXPECT_EQ(images[0].transparent, 0xFF00FFu);
    EXPECT_EQ(images[0].rect.left, 10);
    EXPECT_EQ(images[0].rect.top, 10);
    EXPECT_EQ(images[0].rect.right, 42);
    EXPECT_EQ(images[0].rect.bottom, 42);
  }
}

// Given a top-down bitmap (negative height), it should be drawn at its real
// height; given a mode above 7 without a user image, nothing is drawn.
TEST_F(ModeIconsTest, DrawsTopDownImagesAndNothingForUnknownModes) {
  PutIcon(u"5.bmp", Bmp(40, -30));
  std::vector<DisplayItem> images = DrawnImages(5);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect.right - images[0].rect.left, 40);
  EXPECT_EQ(images[0].rect.bottom - images[0].rect.top, 30);
  EXPECT_TRUE(DrawnImages(9).empty());
}

// Given mode 1's own image or none, the measure should give its size or the
// built-in size of the screen's density; a broken image counts as none.
TEST_F(ModeIconsTest, MeasuresModeOnesImage) {
  const size_t objects = platform::LiveGdiObjects();
  EXPECT_EQ(MeasureModeIcon(ProgramModule(), IconSide::Width), 32);
  PutIcon(u"1.png", Cut(ModeImagePng(1, 32), 15));
  EXPECT_EQ(MeasureModeIcon(ProgramModule(), IconSide::Height), 32);
  PutIcon(u"1.bmp", Bmp(48, 40));
  EXPECT_EQ(MeasureModeIcon(ProgramModule(), IconSide::Width), 48);
  EXPECT_EQ(MeasureModeIcon(ProgramModule(), IconSide::Height), 40);
  EXPECT_EQ(platform::LiveGdiObjects(), objects);
}

// Given a 192 dpi screen without user images, the large built-in images
// should be used and measured.
TEST_F(ModeIconsTest, UsesTheLargeImagesOnADenseScreen) {
  ProcessDpiScale() = DpiScale{192, 192};
  EXPECT_EQ(MeasureModeIcon(ProgramModule(), IconSide::Width), 64);
  std::vector<DisplayItem> images = DrawnImages(7);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].text, u"res:130");
  EXPECT_EQ(images[0].rect.left, 20);
}

}  // namespace
}  // namespace kiv
