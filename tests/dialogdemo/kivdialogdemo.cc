// A device program for trying the window toolkit: a full-screen message box
// with one button ("OK") or two ("Yes", "No" when started with the word
// "question"); it ends with the box's result.
#include <string>

#include "KivTools/ui/message_dialog.h"
#include "platform/emulated/storage/device_root.h"

int main() {
  std::u16string words = platform::emulated::CurrentProcessIdentity().commandLine;
  kiv::MessageDialog box;
  if (words.find(u"question") != std::u16string::npos) {
    box.Show(u"Backup All Your Modes ?", u"Yes", u"No");
  } else {
    box.Show(u"Kivanta", u"OK", u"");
  }
  return box.result();
}
