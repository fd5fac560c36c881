// Window styles of the controls our windows place: one name per look, so a
// button or a list is made the same way in every window.
#pragma once

#include <cstdint>

namespace kiv {

inline constexpr uint32_t kPushButton = 0x50010000;
inline constexpr uint32_t kStaticText = 0x50000000;
inline constexpr uint32_t kStaticTabStop = 0x50010000;
inline constexpr uint32_t kCentredText = 0x50010001;
inline constexpr uint32_t kGroupBox = 0x50000007;
inline constexpr uint32_t kCheckBox = 0x50010003;
inline constexpr uint32_t kMultiLineCheckBox = 0x50012003;
inline constexpr uint32_t kDropDownList = 0x50210003;
inline constexpr uint32_t kSortedDropDownList = 0x50210103;
inline constexpr uint32_t kTimePicker = 0x50810009;
// A report list view with a border, one row selected at a time.
inline constexpr uint32_t kReportList = 0x50818201;

}  // namespace kiv
