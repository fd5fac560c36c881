// Window styles of the controls our windows place: one name per look, so a
// button or a list is made the same way in every window.
#pragma once

#include <cstdint>

#include "platform/controls.h"
#include "platform/dialog.h"

namespace kiv {

inline constexpr uint32_t kChild = platform::WS_CHILD | platform::WS_VISIBLE;
inline constexpr uint32_t kTabStop = kChild | platform::WS_TABSTOP;

inline constexpr uint32_t kPushButton = kTabStop | platform::BS_PUSHBUTTON;
inline constexpr uint32_t kCheckBox = kTabStop | platform::BS_AUTOCHECKBOX;
inline constexpr uint32_t kMultiLineCheckBox = kCheckBox | platform::BS_MULTILINE;
// A check box drawn as a button that stays pressed while checked.
inline constexpr uint32_t kPushLikeCheckBox = kCheckBox | platform::BS_PUSHLIKE;
inline constexpr uint32_t kGroupBox = kChild | platform::BS_GROUPBOX;

inline constexpr uint32_t kStaticText = kChild | platform::SS_LEFT;
inline constexpr uint32_t kPlainCentredText = kChild | platform::SS_CENTER;
inline constexpr uint32_t kStaticTabStop = kTabStop | platform::SS_LEFT;
inline constexpr uint32_t kCentredText = kTabStop | platform::SS_CENTER;

// Edit fields with a border: left-aligned, centred, and centred with the
// text scrolling beyond the field.
inline constexpr uint32_t kEditBox = kTabStop | platform::WS_BORDER;
inline constexpr uint32_t kCentredEditBox = kEditBox | platform::ES_CENTER;
inline constexpr uint32_t kScrollingEditBox = kCentredEditBox | platform::ES_AUTOHSCROLL;

inline constexpr uint32_t kDropDownList =
    kTabStop | platform::WS_VSCROLL | platform::CBS_DROPDOWNLIST;
inline constexpr uint32_t kSortedDropDownList = kDropDownList | platform::CBS_SORT;
// A drop-down list whose field can also be typed in.
inline constexpr uint32_t kComboWithEdit = kTabStop | platform::WS_VSCROLL | platform::CBS_DROPDOWN;

inline constexpr uint32_t kTimePicker = kTabStop | platform::WS_BORDER | platform::DTS_TIMEFORMAT;
// A report list view with a border.
inline constexpr uint32_t kReportList = kTabStop | platform::WS_BORDER | platform::LVS_REPORT |
                                        platform::LVS_EDITLABELS | platform::LVS_NOSORTHEADER;
inline constexpr uint32_t kFolderTree = kChild | platform::WS_BORDER | platform::TVS_HASBUTTONS |
                                        platform::TVS_HASLINES | platform::TVS_LINESATROOT;

}  // namespace kiv
