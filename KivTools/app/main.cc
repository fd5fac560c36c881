#include <string>
#include <vector>

#include "KivTools/app/dispatcher.h"
#include "platform/process.h"

int main() {
  std::vector<std::u16string> words = platform::SplitCommandLine(platform::GetCommandLine());
  return kiv::RunKivTools(words);
}
