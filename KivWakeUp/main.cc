// The wake-up helper. The scheduler's "AppRunAtTime" word changes nothing.
#include "KivWakeUp/wake_up.h"

int main() {
  return kiv::RunWakeUp();
}
