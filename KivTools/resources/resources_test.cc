#include "KivTools/resources/resources.h"

#include <gtest/gtest.h>

#include "KivTools/rules/mode_images.h"
#include "platform/gdi.h"
#include "tests/support/test_device.h"

namespace kiv {
namespace {

// Given the program's module, we should find the four dialog templates with
// their captions, sizes and styles, and nothing else.
TEST(ProgramResources, HoldTheFourDialogTemplates) {
  const struct {
    int id;
    std::u16string_view caption;
    int width;
    int height;
    uint32_t style;
  } cases[] = {
      {103, u"KivWnd", 77, 37, 0x80C00048},
      {107, u"KivTools", 100, 74, 0x80C00048},
      {108, u"KivMenu", 85, 37, 0x80C000C8},
      {109, u"KivGraph", 85, 37, 0x80C000C8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::optional<platform::DialogTemplate> dialog =
        platform::FindDialogTemplate(ProgramModule(), c.id);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->caption, c.caption);
    EXPECT_EQ(dialog->cx, c.width);
    EXPECT_EQ(dialog->cy, c.height);
    EXPECT_EQ(dialog->style, c.style);
    EXPECT_EQ(dialog->font, u"MS Shell Dlg");
    EXPECT_EQ(dialog->fontSize, 8);
  }
  EXPECT_FALSE(platform::FindDialogTemplate(ProgramModule(), 104));
}

// Given the built-in pictures, the mode images should load at 32 and 64
// pixels and the tree strip at 80 x 15, with a transparent background.
TEST(ProgramResources, HoldTheBuiltInPictures) {
  test::TestDevice device;
  for (int id = 117; id <= 130; ++id) {
    SCOPED_TRACE(id);
    platform::Hbitmap image = platform::SHLoadImageResource(ProgramModule(), id);
    ASSERT_NE(image, platform::Hbitmap::None);
    int size = id < 124 ? 32 : 64;
    EXPECT_EQ(platform::GetBitmapSize(image).width, size);
    EXPECT_EQ(platform::GetBitmapSize(image).height, size);
    platform::DeleteObject(image);
  }
  platform::Hbitmap strip = platform::LoadBitmap(ProgramModule(), 106);
  EXPECT_EQ(platform::GetBitmapSize(strip).width, 80);
  EXPECT_EQ(platform::GetBitmapSize(strip).height, 15);
  platform::HImageList list = platform::ImageListCreate(16, 15, platform::ILC_MASK, 3, 0);
  EXPECT_EQ(platform::ImageListAddMasked(list, strip, 0x00FF00), 0);
  EXPECT_EQ(platform::ImageListGetImageCount(list), 5);
  platform::ImageListDestroy(list);
  platform::DeleteObject(strip);
  EXPECT_EQ(platform::SHLoadImageResource(ProgramModule(), 131), platform::Hbitmap::None);
  // Stored rows of RGB: the corner shows the transparent magenta, the top
  // edge the white square.
  std::vector<uint8_t> png = ModeImagePng(1, 32);
  constexpr size_t kFirstPixel = 8 + 25 + 8 + 2 + 5 + 1;
  EXPECT_EQ(png[kFirstPixel], 0xFF);
  EXPECT_EQ(png[kFirstPixel + 1], 0x00);
  EXPECT_EQ(png[kFirstPixel + 2], 0xFF);
  size_t topEdge = kFirstPixel + 2 * (1 + 32 * 3) + 16 * 3;
  EXPECT_EQ(png[topEdge], 0xFF);
  EXPECT_EQ(png[topEdge + 1], 0xFF);
}

}  // namespace
}  // namespace kiv
