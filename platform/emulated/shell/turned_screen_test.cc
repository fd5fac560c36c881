// The display turned: the screen size the device reports, and the windows
// laid out at the new size where a tap now finds them.
#include <gtest/gtest.h>

#include <array>

#include "platform/display.h"
#include "platform/emulated/toolkit/input.h"
#include "platform/gdi.h"
#include "platform/shell_ui.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

using Box = std::array<int, 4>;

Box BoxOf(const Rect& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

Hwnd ShownWindow(const Rect& rect) {
  Hwnd hwnd = CreateWindow(WindowParams{u"TestClass", u"test", 0, Hwnd::None, rect, {}});
  ShowWindow(hwnd, true);
  return hwnd;
}

bool Turn(DisplayOrientation orientation) {
  DevMode mode;
  mode.fields = DM_DISPLAYORIENTATION;
  mode.orientation = orientation;
  return ChangeDisplaySettingsEx(mode, 0) == DISP_CHANGE_SUCCESSFUL;
}

struct Size {
  int width;
  int height;
  bool operator==(const Size&) const = default;
};

Size ReportedSize() {
  Hdc screen = GetDC(Hwnd::None);
  const Size caps{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
  ReleaseDC(Hwnd::None, screen);
  EXPECT_EQ(caps, (Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  return caps;
}

// Given each orientation, the device should report the panel's size
// turned a quarter for 90 and 270 degrees, and back again.
TEST(OrientationTest, TheReportedScreenSizeTurnsWithTheDisplay) {
  kiv::test::TestDevice device;
  struct Case {
    DisplayOrientation orientation;
    Size size;
  } cases[] = {
      {DisplayOrientation::Deg90, {320, 240}},
      {DisplayOrientation::Deg180, {240, 320}},
      {DisplayOrientation::Deg270, {320, 240}},
      {DisplayOrientation::Deg0, {240, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    ASSERT_TRUE(Turn(c.orientation));
    EXPECT_EQ(ReportedSize(), c.size);
    EXPECT_EQ(BoxOf(GetWindowRect(GetDesktopWindow())), (Box{0, 0, c.size.width, c.size.height}));
  }
}

// Given full-screen windows and a small one, a turn to landscape should
// fit the full-screen ones to the new screen from their own top and leave
// the small one; a tap where only the turned window now reaches finds it.
TEST(OrientationTest, FullScreenWindowsFillTheTurnedScreen) {
  kiv::test::TestDevice device;
  const Hwnd whole = ShownWindow({0, 0, 240, 320});
  const Hwnd belowBar = ShownWindow({0, 26, 240, 320});
  const Hwnd small = ShownWindow({20, 100, 220, 200});
  const Point farRight{300, 200};
  ASSERT_EQ(emulated::WindowAtPoint(farRight), Hwnd::None);

  ASSERT_TRUE(Turn(DisplayOrientation::Deg90));
  EXPECT_EQ(BoxOf(GetWindowRect(whole)), (Box{0, 0, 320, 240}));
  EXPECT_EQ(BoxOf(GetWindowRect(belowBar)), (Box{0, 26, 320, 240}));
  EXPECT_EQ(BoxOf(GetWindowRect(small)), (Box{20, 100, 220, 200}));
  const Hwnd hit = emulated::WindowAtPoint(farRight);
  EXPECT_TRUE(hit == whole || hit == belowBar);
  EXPECT_TRUE(emulated::InjectTap(farRight));

  ASSERT_TRUE(Turn(DisplayOrientation::Deg0));
  EXPECT_EQ(BoxOf(GetWindowRect(whole)), (Box{0, 0, 240, 320}));
  EXPECT_EQ(BoxOf(GetWindowRect(belowBar)), (Box{0, 26, 240, 320}));
  EXPECT_EQ(emulated::WindowAtPoint(farRight), Hwnd::None);
}

}  // namespace
}  // namespace platform
