#include <string>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "KivTools/phone/radio_connection.h"
#include "KivTools/switching/cell_switch.h"
#include "platform/process.h"

int main() {
  // The background window's radio reports the serving cell here.
  kiv::SetCellAnswerHandler(kiv::CheckCellSwitch);
  std::vector<std::u16string> words = platform::SplitCommandLine(platform::GetCommandLine());
  return kiv::RunKivTools(words);
}
