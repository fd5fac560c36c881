// The wake-up helper. The scheduler's "AppRunAtTime" word changes nothing.
#include "KivWakeUp/wake_up.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::ProgramStarted(argc, argv);
  return kiv::RunWakeUp();
}
