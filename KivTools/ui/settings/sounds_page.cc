/*
 * Turns the number under "Sound" into three check boxes and back. Loading splits the number into
 * bits, and a tap on a box builds the number anew from all three boxes, so the boxes themselves
 * hold the page's state. "Notifications" depends on "Programs" and is cleared and greyed along
 * with it.
 */
#include "KivTools/ui/settings/sounds_page.h"

#include "KivTools/config/language.h"
#include "common/text.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kSoundKey = u"Sound";
constexpr int kAllSoundBits = 7;

}  // namespace

void SoundsPage::Create(const ConfigFile& language) {
  using platform::kButtonClass;
  m_events = Add(kButtonClass, Translate(language, u"Events (warnings, system events ...)"),
                 kMultiLineCheckBox, 20, 78, 180, 38);
  m_programs =
      Add(kButtonClass, Translate(language, u"Programs"), kMultiLineCheckBox, 20, 113, 180, 38);
  m_notifications = Add(kButtonClass, Translate(language, u"Notifications (alarms, reminders)"),
                        kMultiLineCheckBox, 40, 148, 180, 38);
}

std::vector<LoadStep> SoundsPage::LoadSteps() {
  return {{kSoundKey, [this](const ConfigFile& mode) {
             // Every value 0 to 7 shows its own bits, 1 and 5 included; a
             // number outside the three bits shows none.
             int bits = ReadsAs(mode.GetValue(kSoundKey));
             if (bits < 0 || bits > kAllSoundBits) {
               bits = 0;
             }
             SetChecked(m_events, (bits & kEventSoundsBit) != 0);
             SetChecked(m_programs, (bits & kProgramSoundsBit) != 0);
             SetChecked(m_notifications, (bits & kNotificationSoundsBit) != 0);
             // Reads the box set just above, so it must stay after that line.
             Enable(m_notifications, IsChecked(m_programs));
           }}};
}

bool SoundsPage::OnCommand(Hwnd control, uint16_t) {
  if (control != m_events && control != m_programs && control != m_notifications) {
    return false;
  }
  if (control == m_programs) {
    const bool programs = IsChecked(m_programs);
    // Clearing the box before the bits are gathered makes 7 become 4 when "Programs" is unchecked;
    // done later, 5 would be stored. Checking "Programs" again enables "Notifications" but does
    // not check it.
    if (!programs) {
      SetChecked(m_notifications, false);
    }
    Enable(m_notifications, programs);
  }
  // Starting from zero means nothing of the old value survives: an unreadable number is replaced
  // by the sum of the boxes at the first tap.
  int bits = 0;
  bits |= IsChecked(m_events) ? kEventSoundsBit : 0;
  bits |= IsChecked(m_programs) ? kProgramSoundsBit : 0;
  bits |= IsChecked(m_notifications) ? kNotificationSoundsBit : 0;
  Store(kSoundKey, bits);
  return true;
}

}  // namespace kiv::settings
