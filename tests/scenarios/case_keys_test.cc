// The keys on the phone's case, pressed through kivdevice while the
// programs run: the device answers them as its own parts do.
#include <string>

#include "tests/scenarios/scenario.h"

namespace kiv::test {
namespace {

class CaseKeys : public Scenario {
 protected:
  void SetUp() override {
    Ok({"clock", "set", "2026-12-16 09:00:00"});
    Ok({"exec", "KivTools", "Boot"});
  }
  std::string CallState() const {
    const std::string state = Ok({"radio", "state"});
    return state.substr(0, state.find('\n'));
  }
  bool HasState(const std::string& line) const {
    return Ok({"states"}).find(line + "\n") != std::string::npos;
  }
};

// Given a call while the background window watches the phone, the green
// key should answer it and the red one end it, as the network's answer and
// hang-up would.
TEST_F(CaseKeys, TalkAnswersAndEndCallEnds) {
  Ok({"radio", "incoming", "0612345678"});
  Ok({"key", "talk"});
  EXPECT_EQ(CallState(), "call connected");
  Ok({"key", "endcall"});
  EXPECT_EQ(CallState(), "call idle");
}

// Given the power key pressed twice, the device should sleep with its
// display dark, then wake with it lit.
TEST_F(CaseKeys, PowerSuspendsAndWakes) {
  Ok({"key", "power"});
  EXPECT_TRUE(HasState("display.power 4"));
  EXPECT_TRUE(HasState("power.system 2097152"));  // suspended
  Ok({"key", "power"});
  EXPECT_TRUE(HasState("display.power 1"));
  EXPECT_TRUE(HasState("power.system 65536"));  // on
}

}  // namespace
}  // namespace kiv::test
