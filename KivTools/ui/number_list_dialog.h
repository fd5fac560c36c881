// The editor of one mode's call filter number list: names and numbers
// picked from the contacts or typed, written to the mode's list file when
// validated.
#pragma once

#include <string>
#include <string_view>

#include "KivTools/ui/dialog_window.h"

namespace kiv {

enum class FilterKind { Blocked, Accepted };

// One entry of the list as the list file keeps it.
struct NumberListEntry {
  std::u16string name;
  std::u16string number;
};

// The converted form the call filter compares: the number without " ", "(",
// ")", "-" and "+".
std::u16string ConvertNumber(std::u16string_view number);

class NumberListDialog : public WindowOfKind<NumberListDialog> {
 public:
  NumberListDialog(int mode, FilterKind kind);

  // 1 after "Validate" or "Cancel", 0 when closed otherwise.
  int64_t Run();

 private:
  void OnInit() override;
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void OnCommand(platform::Hwnd from);
  void LoadList();
  void AddFromContacts();
  void Validate();
  void EnableControls(platform::Enabled enabled);
  bool IsListed(std::u16string_view number) const;

  int m_mode;
  FilterKind m_kind;
  platform::Hwnd m_list = platform::Hwnd::None;
  platform::Hwnd m_add = platform::Hwnd::None;
  platform::Hwnd m_remove = platform::Hwnd::None;
  platform::Hwnd m_validate = platform::Hwnd::None;
  platform::Hwnd m_cancel = platform::Hwnd::None;
};

}  // namespace kiv
