/*
 * Ties two keys of the mode file to the check boxes of the call filter and opens the number list
 * that goes with the chosen default. Loading goes through ShowDefault, which only updates the
 * controls, while a tap goes through ChooseDefault, which updates them the same way and then
 * stores the choice. Create has to run before either, since it supplies the control handles and
 * both captions.
 */
#include "KivTools/ui/settings/call_filter_page.h"

#include "KivTools/config/language.h"
#include "KivTools/ui/number_list_dialog.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kBlockAcceptCall = u"BlockAcceptCall";
constexpr std::u16string_view kAcceptUnknownCall = u"AcceptUnknownCall";

}  // namespace

void CallFilterPage::Create(const ConfigFile& language) {
  m_blockAll =
      Add(platform::kButtonClass, Translate(language, u"Block All"), kCheckBox, 15, 78, 100, 20);
  m_acceptAll =
      Add(platform::kButtonClass, Translate(language, u"Accept All"), kCheckBox, 120, 78, 100, 20);
  m_acceptUnknown = Add(platform::kButtonClass, Translate(language, u"Accept Unknown"), kCheckBox,
                        15, 100, 120, 20);
  m_numberList = Add(platform::kButtonClass, Translate(language, u"Number List"), kPushButton, 20,
                     150, 200, 20);
  // Both captions are translated once and kept, because ShowDefault switches between them later
  // without a language file at hand.
  m_acceptedCaption = Translate(language, u"Accepted Numbers List");
  m_blockedCaption = Translate(language, u"Blocked Numbers List");
}

std::vector<LoadStep> CallFilterPage::LoadSteps() {
  return {
      {kAcceptUnknownCall,
       [this](const ConfigFile& mode) {
         // The text is compared, not its number, so "01" leaves the box unchecked.
         SetChecked(m_acceptUnknown, mode.GetValue(kAcceptUnknownCall) == u"1");
       }},
      {kBlockAcceptCall,
       [this](const ConfigFile& mode) {
         // Only "2" selects Accept All; an empty or unknown value such as "x" falls back to Block
         // All.
         ShowDefault(mode.GetValue(kBlockAcceptCall) == u"2" ? Default::AcceptAll
                                                             : Default::BlockAll);
       }},
  };
}

void CallFilterPage::ShowDefault(Default choice) const {
  const bool blockAll = choice == Default::BlockAll;
  SetChecked(m_blockAll, blockAll);
  SetChecked(m_acceptAll, !blockAll);
  platform::SetWindowText(m_numberList, blockAll ? m_acceptedCaption : m_blockedCaption);
}

void CallFilterPage::ChooseDefault(Default choice) const {
  ShowDefault(choice);
  Store(kBlockAcceptCall, choice == Default::BlockAll ? u"1" : u"2");
}

bool CallFilterPage::OnCommand(Hwnd control, uint16_t) {
  if (control == m_blockAll) {
    // The box has already toggled when the command arrives. Unchecking Block All therefore means
    // Accept All, which keeps exactly one of the two checked.
    ChooseDefault(IsChecked(m_blockAll) ? Default::BlockAll : Default::AcceptAll);
  } else if (control == m_acceptAll) {
    ChooseDefault(IsChecked(m_acceptAll) ? Default::AcceptAll : Default::BlockAll);
  } else if (control == m_acceptUnknown) {
    Store(kAcceptUnknownCall, IsChecked(m_acceptUnknown) ? u"1" : u"0");
  } else if (control == m_numberList) {
    // Block All lets through only the listed numbers: the list is of
    // accepted ones.
    NumberListDialog(host().ModeNumber(),
                     IsChecked(m_blockAll) ? FilterKind::Accepted : FilterKind::Blocked)
        .Run();
  } else {
    return false;
  }
  return true;
}

}  // namespace kiv::settings
