// The phone radio of the emulated device: RIL clients, the SIM's PIN lock
// and the telephony line's view of the equipment state.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/service_text.h"
#include "platform/emulated/telephony/radio_state.h"
#include "platform/ril.h"
#include "platform/sim.h"
#include "platform/tapi_line.h"
#include "tests/support/test_device.h"

namespace platform {
namespace {

// What the RIL callback received. The callback runs on another thread, so the mutex guards both
// vectors, which grow together: threads[i] is the thread that delivered seen[i]. It must outlive
// the client, whose callback holds a reference to it.
struct Results {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::pair<uint32_t, RilHResult>> seen;
  std::vector<std::thread::id> threads;
};

// Counts the RIL clients registered in the database; -1 means that the query gave no row, which no
// test expects.
int64_t ClientRows() {
  auto db = emulated::OpenDeviceDb();
  auto query = db->Prepare("SELECT count(*) FROM radio_client");
  return query.Next() ? query.Int(0) : -1;
}

class RadioServices : public ::testing::Test {
 protected:
  // Opens a client whose callback records each result. The last argument is a marker that must
  // come back unchanged as param with every callback.
  std::optional<RilHandle> Open(Results& results) {
    return RIL_Initialize(
        1,
        [&results](uint32_t code, RilHResult command, std::span<const uint8_t>, uint32_t param) {
          std::lock_guard lock(results.mutex);
          EXPECT_EQ(param, 0x55AA55AAu);
          results.seen.emplace_back(code, command);
          results.threads.push_back(std::this_thread::get_id());
          results.done.notify_all();
        },
        nullptr, 0x00FF0000, 0x55AA55AA);
  }
  kiv::test::TestDevice m_device;
};

// Each command returns its own positive id, and the callback later reports the result under that
// id. Comparing the whole list checks the order as well as the results.
TEST_F(RadioServices, GivenCommandsWeShouldAnswerThemInOrderOnTheClientsRadioThread) {
  Results results;
  std::optional<RilHandle> ril = Open(results);
  ASSERT_TRUE(ril);
  EXPECT_EQ(ClientRows(), 1);
  const RilHResult off = RIL_SetEquipmentState(*ril, RIL_EQSTATE_MINIMUM);
  const RilHResult on = RIL_SetEquipmentState(*ril, RIL_EQSTATE_FULL);
  const RilHResult registered = RIL_RegisterOnNetwork(*ril, RIL_OPSELMODE_AUTOMATIC);
  EXPECT_GT(off, 0);
  EXPECT_NE(off, on);
  RIL_Deinitialize(*ril);

  // Deinitialize delivers what was pending before it returns.
  std::lock_guard lock(results.mutex);
  const std::vector<std::pair<uint32_t, RilHResult>> expected = {
      {RIL_RESULT_OK, off}, {RIL_RESULT_OK, on}, {RIL_RESULT_OK, registered}};
  EXPECT_EQ(results.seen, expected);
  // Results must not arrive on the thread that sent the commands.
  for (std::thread::id thread : results.threads) {
    EXPECT_NE(thread, std::this_thread::get_id());
  }
  EXPECT_EQ(ClientRows(), 0);
  EXPECT_EQ(emulated::ReadMeta(emulated::kMetaNetwork), "automatic");
  EXPECT_EQ(m_device.JournalLines(),
            (std::vector<std::string>{"RIL_Initialize 1 0xFF0000 0x55AA55AA",
                                      "RIL_SetEquipmentState 1", "RIL_SetEquipmentState 2",
                                      "RIL_RegisterOnNetwork 1", "RIL_Deinitialize"}));
}

// The two bad states are refused at the call with a negative return and bring no callback. That
// leaves two results: OK for the switch to minimum, and an error for registering with the radio
// off.
TEST_F(RadioServices, GivenARadioSwitchedOffWeShouldFailRegistrationAndBadStates) {
  Results results;
  std::optional<RilHandle> ril = Open(results);
  ASSERT_TRUE(ril);
  RIL_SetEquipmentState(*ril, RIL_EQSTATE_MINIMUM);
  EXPECT_LT(RIL_SetEquipmentState(*ril, 0), 0);
  EXPECT_LT(RIL_SetEquipmentState(*ril, 99), 0);
  RIL_RegisterOnNetwork(*ril, RIL_OPSELMODE_AUTOMATIC);
  // Reset before taking the lock: closing waits for pending callbacks, and these need the same
  // mutex.
  ril.reset();  // destruction deinitializes
  EXPECT_EQ(ClientRows(), 0);
  std::lock_guard lock(results.mutex);
  ASSERT_EQ(results.seen.size(), 2u);
  EXPECT_EQ(results.seen[1].first, RIL_RESULT_ERROR);
  EXPECT_EQ(emulated::EquipmentState(), RIL_EQSTATE_MINIMUM);
  EXPECT_FALSE(RIL_Initialize(0, nullptr, nullptr, 0, 0));
}

// Closing waits for pending results, so a close from inside the callback must not wait for its own
// thread. If it did, the wait on the future would hang the test.
TEST_F(RadioServices, GivenACallbackThatClosesItsOwnConnectionWeShouldNotDeadlock) {
  std::optional<RilHandle> ril;
  std::promise<void> closed;
  ril = RIL_Initialize(
      1,
      [&ril, &closed](uint32_t, RilHResult, std::span<const uint8_t>, uint32_t) {
        // The handle is captured by reference because it does not exist until RIL_Initialize
        // returns. The first command is sent only after that, so ril is set by the time this runs.
        RIL_Deinitialize(*ril);
        closed.set_value();
      },
      nullptr, 0, 0);
  ASSERT_TRUE(ril);
  RIL_SetEquipmentState(*ril, RIL_EQSTATE_FULL);
  closed.get_future().wait();
  // The optional still holds the handle, but the closed handle itself tests false.
  EXPECT_FALSE(*ril);
  EXPECT_EQ(ClientRows(), 0);
}

// Reads the equipment state as a telephony program would: start, agree on a version, open the
// line, ask. The results are used unchecked, so it needs a working device.
uint32_t LineEquipment() {
  auto app = LineApp::Initialize(u"KivTools", nullptr);
  auto version = app->NegotiateApiVersion(0, 0x00010004, 0x00020000);
  auto line =
      Line::Open(*app, 0, *version, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE);
  return line->GetEquipmentState()->equipmentState;
}

// The first check runs before any state is set and so covers the default of a new device. Later
// the state is changed behind the line's back, and a newly opened line must see it. Negotiation
// must fail for a version range that is too high and for a device number other than 0.
TEST_F(RadioServices, GivenTheRadiosStateTheLineShouldReportItsEquipmentState) {
  EXPECT_EQ(LineEquipment(), LINEEQUIPSTATE_FULL);
  emulated::SetEquipmentState(RIL_EQSTATE_MINIMUM);
  EXPECT_EQ(LineEquipment(), LINEEQUIPSTATE_MINIMUM);
  auto app = LineApp::Initialize(u"KivTools", nullptr);
  EXPECT_FALSE(app->NegotiateApiVersion(0, 0x00030000, 0x00040000));
  EXPECT_FALSE(app->NegotiateApiVersion(1, 0x00010004, 0x00020000));
}

// One unlock attempt on a fresh SIM lock with three attempts, and what must be stored afterwards;
// locked is the text of the meta row, "1" or "0".
struct UnlockCase {
  const char16_t* pin;
  SimResult result;
  int64_t attemptsLeft;
  const char* locked;
};

TEST_F(RadioServices, GivenASimWithAPinWeShouldUnlockItOnlyWithThatPin) {
  const UnlockCase cases[] = {
      {u"1234", SimResult::Ok, 3, "0"},           {u"4321", SimResult::IncorrectPassword, 2, "1"},
      {u"", SimResult::BadParameter, 3, "1"},  // malformed: no attempt lost
      {u"12a4", SimResult::BadParameter, 3, "1"}, {u"123456789", SimResult::BadParameter, 3, "1"},
  };
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(std::string(c.pin, c.pin + std::char_traits<char16_t>::length(c.pin)));
    // Setting the PIN again restores three attempts and the lock, so no case depends on the one
    // before. The wrong PIN 4321 therefore leaves 3 - 1 = 2.
    emulated::SetSimPin(u"1234");
    std::optional<SimHandle> sim = SimInitialize(0);
    ASSERT_TRUE(sim);
    EXPECT_EQ(SimUnlockPhone(*sim, c.pin, u""), c.result);
    EXPECT_EQ(emulated::ReadMetaNumber(emulated::kMetaSimAttempts, -1), c.attemptsLeft);
    EXPECT_EQ(emulated::ReadMeta(emulated::kMetaSimLocked), c.locked);
  }
  // No PIN may reach the journal, whether right or wrong. The search for 1234 also catches the
  // malformed 123456789.
  for (const std::string& line : m_device.JournalLines()) {
    EXPECT_EQ(line.find("1234"), std::string::npos) << line;
    EXPECT_EQ(line.find("4321"), std::string::npos) << line;
  }
}

// The attempts go 3, 2, 1, 0, and the try that uses up the last one already answers Blocked. From
// then on the right PIN is refused too. A closed handle answers Failed, even though the SIM is
// still blocked.
TEST_F(RadioServices, GivenThreeWrongPinsWeShouldBlockTheSim) {
  emulated::SetSimPin(u"1234");
  std::optional<SimHandle> sim = SimInitialize(0);
  EXPECT_EQ(SimUnlockPhone(*sim, u"0000", u""), SimResult::IncorrectPassword);
  EXPECT_EQ(SimUnlockPhone(*sim, u"0000", u""), SimResult::IncorrectPassword);
  EXPECT_EQ(SimUnlockPhone(*sim, u"0000", u""), SimResult::Blocked);
  EXPECT_EQ(SimUnlockPhone(*sim, u"1234", u""), SimResult::Blocked);
  SimDeinitialize(*sim);
  EXPECT_EQ(SimUnlockPhone(*sim, u"1234", u""), SimResult::Failed);
}

TEST_F(RadioServices, GivenTheRadioSwitchedOnWeShouldLockASimWithAPin) {
  emulated::SetSimPin(u"1234");
  std::optional<SimHandle> sim = SimInitialize(0);
  ASSERT_EQ(SimUnlockPhone(*sim, u"1234", u""), SimResult::Ok);
  EXPECT_EQ(SimUnlockPhone(*sim, u"1234", u""), SimResult::NotLocked);
  // The radio must leave the full state first; setting full on a radio that is already on would
  // not lock the SIM again.
  emulated::SetEquipmentState(RIL_EQSTATE_MINIMUM);
  emulated::SetEquipmentState(RIL_EQSTATE_FULL);
  EXPECT_EQ(SimUnlockPhone(*sim, u"1234", u""), SimResult::Ok);
  EXPECT_NE(m_device.JournalLines().back().find("SimUnlockPhone *** \"\""), std::string::npos);
}

}  // namespace
}  // namespace platform
