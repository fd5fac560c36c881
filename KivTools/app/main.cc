#include <optional>
#include <string>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "KivTools/phone/radio_connection.h"
#include "KivTools/switching/cell_switch.h"
#include "platform/device_check.h"
#include "platform/process.h"
#include "platform/report.h"

int main(int argc, char** argv) {
  platform::ProgramStarted(argc, argv);
  // Nothing is touched on a device that cannot be used.
  if (std::optional<std::u16string> problem = platform::CheckDevice()) {
    platform::ReportProblem(*problem);
    return 1;
  }
  // The background window's radio reports the serving cell here.
  kiv::SetCellAnswerHandler(kiv::CheckCellSwitch);
  std::vector<std::u16string> words = platform::SplitCommandLine(platform::GetCommandLine());
  return kiv::RunKivTools(words);
}
