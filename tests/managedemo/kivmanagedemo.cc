// A device program that opens the mode manager as the tools window's
// "Manage" button does, after writing the data files a first start writes.
#include "KivTools/config/data_files.h"
#include "KivTools/ui/mode_manager.h"

int main() {
  kiv::CreateDataFiles();
  kiv::RunModeManager();
  return 0;
}
