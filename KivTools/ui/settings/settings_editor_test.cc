#include "KivTools/ui/settings/settings_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KivTools/ui/settings/editor_test_fixture.h"
#include "platform/gdi.h"

namespace kiv {
namespace {

using platform::Hwnd;
using test::EditorFixture;

class SettingsEditorTest : public EditorFixture {};

// Given the current mode, the editor should open on it with the Volumes
// page checked or greyed by its Enable key; a current mode out of range
// opens mode 1.
TEST_F(SettingsEditorTest, OpensOnTheCurrentMode) {
  const struct {
    std::u16string_view current;
    std::u16string_view enableVolume;
    int position;
    std::u16string_view name;
  } cases[] = {
      {u"3", u"1", 2, u"Normal"},
      {u"3", u"0", 2, u"Normal"},
      {u"0", u"1", 0, u"Mute"},
      {u"9", u"1", 0, u"Mute"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current.begin(), c.current.end()));
    SetCurrentMode(c.current);
    SetModeValues(c.position + 1, {{u"EnableVolume", c.enableVolume}});
    OpenEditor();
    auto modes = StateAt(70, 10);
    EXPECT_EQ(modes.selected, c.position);
    EXPECT_EQ(modes.text, c.name);
    EXPECT_EQ(StateAt(70, 35).text, u"Volumes");
    const bool enabled = c.enableVolume == u"1";
    EXPECT_EQ(State(EnableBox()).check, enabled ? 1 : 0);
    EXPECT_EQ(StateAt(185, 78).enabled, enabled);
    driver().Close();
    m_driver.reset();
  }
}

}  // namespace
}  // namespace kiv
