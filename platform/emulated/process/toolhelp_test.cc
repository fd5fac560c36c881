#include "platform/toolhelp.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/create_process.h"
#include "platform/emulated/process/launcher.h"
#include "platform/emulated/process/process_table.h"
#include "tests/support/test_device.h"

extern char** environ;

namespace platform {
namespace {

using kiv::test::StartHostSleeper;

// Given a simulated program, a running one and one that has ended, the
// snapshot should list the two that run, with their executable names.
TEST(ToolhelpTest, SnapshotListsTheProcessesThatRun) {
  kiv::test::TestDevice device;
  std::optional<ProcessInformation> phone = CreateProcess(u"\\Windows\\cprog.exe", u"", 0);
  ASSERT_TRUE(phone);
  ASSERT_TRUE(TerminateProcess(CreateToolhelp32Snapshot().at(0).processId, 0));  // power-on's
  int ended = StartHostSleeper();
  ASSERT_GT(ended, 0);
  ::kill(ended, SIGKILL);
  emulated::WaitProgram(ended);
  emulated::RecordLaunchedProcess(ended, 0, u"\\Program Files\\Kivanta\\KivWakeUp.exe", u"");
  std::optional<int64_t> self = emulated::RecordLaunchedProcess(
      ::getpid(), 0, u"\\Program Files\\Kivanta\\KivTools.exe", u"");
  ASSERT_TRUE(self);

  std::vector<ProcessEntry32> snapshot = CreateToolhelp32Snapshot();
  ASSERT_EQ(snapshot.size(), 2u);
  EXPECT_EQ(snapshot[0].processId, phone->processId);
  EXPECT_EQ(snapshot[0].exeFile, u"cprog.exe");
  EXPECT_EQ(snapshot[0].modulePath, u"\\Windows\\cprog.exe");
  EXPECT_EQ(snapshot[1].processId, *self);
  EXPECT_EQ(snapshot[1].exeFile, u"KivTools.exe");
}

// Given a simulated and a real process, terminating should end each, and a
// second attempt or an unknown id should fail; every attempt is journaled.
TEST(ToolhelpTest, TerminateEndsSimulatedAndRealProcesses) {
  kiv::test::TestDevice device;
  std::vector<ProcessEntry32> powerOn = CreateToolhelp32Snapshot();
  ASSERT_EQ(powerOn.size(), 1u);  // the phone application
  const ProcessEntry32* phone = &powerOn[0];
  int host = StartHostSleeper();
  ASSERT_GT(host, 0);
  std::optional<int64_t> program =
      emulated::RecordLaunchedProcess(host, 0, u"\\Program Files\\Kivanta\\KivTools.exe", u"");
  ASSERT_TRUE(program);
  int64_t since = device.LastJournalSeq();

  EXPECT_TRUE(TerminateProcess(phone->processId, 0));
  EXPECT_FALSE(TerminateProcess(phone->processId, 0));
  EXPECT_TRUE(TerminateProcess(*program, 0));
  EXPECT_EQ(emulated::WaitProgram(host), 128 + SIGKILL);
  EXPECT_FALSE(TerminateProcess(9999, 0));
  EXPECT_TRUE(CreateToolhelp32Snapshot().empty());
  EXPECT_EQ(
      device.JournalLines(since),
      (std::vector<std::string>{"TerminateProcess \\Windows\\cprog.exe 0",
                                "TerminateProcess " + std::to_string(phone->processId) + " 0",
                                "TerminateProcess \"\\Program Files\\Kivanta\\KivTools.exe\" 0",
                                "TerminateProcess 9999 0"}));
}

}  // namespace
}  // namespace platform
