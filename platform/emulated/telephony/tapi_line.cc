/*
 * Emulates the line part of the telephony API. An app reads its number of line devices once when
 * it is initialized, negotiates a version and opens lines; a line then reports the radio's
 * equipment state. That state is fetched anew for each query and translated from the RIL's values
 * to those of the line API. The destructors journal the closing call if the object is still open.
 */
#include "platform/tapi_line.h"

#include <string>

#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/journal.h"
#include "platform/ril.h"

namespace platform {

namespace {

using emulated::Hex;

constexpr const char* kService = "telephony";
constexpr uint32_t kLowestVersion = 0x00010004;
constexpr uint32_t kHighestVersion = 0x00020000;

uint32_t LineStateOf(uint32_t rilState) {
  switch (rilState) {
    case RIL_EQSTATE_MINIMUM:
      return LINEEQUIPSTATE_MINIMUM;
    case RIL_EQSTATE_FULL:
      return LINEEQUIPSTATE_FULL;
    default:  // transmit and/or receive switched off
      // The remaining line values run one below their RIL counterparts, so 3 becomes 2 and 5
      // becomes 4.
      return rilState - 1;
  }
}

}  // namespace

std::optional<LineApp> LineApp::Initialize(std::u16string_view appName, LineCallback) {
  Journal(kService, u"lineInitializeEx " + std::u16string(appName));
  // A device that doesn't store a count has one line.
  auto devices = static_cast<uint32_t>(emulated::ReadMetaNumber("device.line_devices", 1));
  return LineApp(devices);
}

LineApp::~LineApp() {
  if (m_open) {
    Journal(kService, "lineShutdown");
  }
}

std::optional<uint32_t> LineApp::NegotiateApiVersion(uint32_t device, uint32_t low,
                                                     uint32_t high) const {
  Journal(kService,
          "lineNegotiateAPIVersion " + std::to_string(device) + " " + Hex(low) + " " + Hex(high));
  // Device numbers start at 0, and the caller's range must overlap 1.4 to 2.0; a range of 1.4 to
  // 3.0 gives 2.0.
  if (!m_open || device >= m_devices || low > high || low > kHighestVersion ||
      high < kLowestVersion) {
    return std::nullopt;
  }
  return std::min(high, kHighestVersion);
}

std::optional<Line> Line::Open(const LineApp& app, uint32_t device, uint32_t apiVersion,
                               uint32_t privileges, uint32_t mediaModes) {
  Journal(kService, "lineOpen " + std::to_string(device) + " " + Hex(apiVersion) + " " +
                        std::to_string(privileges) + " " + std::to_string(mediaModes));
  if (device >= app.DeviceCount()) {
    return std::nullopt;
  }
  return Line();
}

Line::~Line() {
  if (m_open) {
    Journal(kService, "lineClose");
  }
}

std::optional<LineEquipmentState> Line::GetEquipmentState() const {
  Journal(kService, "lineGetEquipmentState");
  if (!m_open) {
    return std::nullopt;
  }
  uint32_t state = emulated::EquipmentState();
  // Radio support is on in the full state alone; minimum power, or a radio with transmit or
  // receive switched off, reports off.
  return LineEquipmentState{LineStateOf(state),
                            state == RIL_EQSTATE_FULL ? LINERADIOSUPPORT_ON : LINERADIOSUPPORT_OFF};
}

}  // namespace platform
