// The ring types the phone page offers by name, and the ring scripts each
// stores as the mode's "Ring Mode".
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kiv {

struct RingType {
  std::u16string_view name;
  std::u16string_view script;  // the stored "Ring Mode"
};

// Position 0 ("No Change") stores "", which leaves the device's ring type.
inline constexpr std::array<RingType, 18> kRingTypes{{
    {u"No Change", u""},
    {u"Display", u"a"},
    {u"Flash", u"af1w60f0"},
    {u"Ring", u"apw3r"},
    {u"Ring Once", u"ap"},
    {u"Increasing Ring", u"c50apw3c150r"},
    {u"Vibrate Then Ring", u"v3w3apw3r"},
    {u"Vibrate", u"av3w3r"},
    {u"Short Vibrate", u"av1w3r"},
    {u"Vibrate Long Then Ring", u"v3w3v3w3apw3r"},
    {u"Vibrate And Ring", u"av0pw3r"},
    {u"Increasing Ring And Vibrate", u"c50apv3w3c150r"},
    {u"Fast Vibrate And Flash", u"af1v1w1f0r"},
    {u"Short Vibrate And Ring", u"av1w2v1w2v1w2p"},
    {u"Continuous Vibration", u"av3w0r"},
    {u"Continuous Ring", u"av0pr"},
    {u"Vibrate And Ring Once", u"av0pw3"},
    {u"Vibrate Once", u"av1w1"},
}};

// The ring type position of a stored "Ring Mode" (ignoring case); 0 for an
// empty or unknown one.
int RingTypePosition(std::u16string_view script);

// The name of a ring script as the device keeps it; empty for one that
// is no ring type of the list.
std::u16string_view RingTypeName(std::u16string_view script);

}  // namespace kiv
