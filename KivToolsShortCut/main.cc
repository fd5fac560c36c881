// The shortcut program: opens the tools window of the main program that
// lies beside it. A missing main program is not reported.
#include "common/data_paths.h"
#include "platform/create_process.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::ProgramStarted(argc, argv);
  platform::CreateProcess(kiv::MainProgramPath(), u"Tools", platform::CREATE_NEW_CONSOLE);
  return 0;
}
