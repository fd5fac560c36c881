/*
 * Writes one problem line to stderr, prefixed with the running module's file name without its
 * directory and its .exe ending.
 */
#include "platform/report.h"

#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/process.h"

namespace platform {

void ReportProblem(std::u16string_view line) {
  std::u16string module = GetModuleFileName();
  size_t slash = module.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? module : module.substr(slash + 1);
  // The size test leaves a file named just ".exe" whole.
  if (name.size() > 4 && name.ends_with(u".exe")) {
    name.resize(name.size() - 4);
  }
  std::string text =
      WideToMultiByte((name.empty() ? u"Kivanta" : name) + u": ") + WideToMultiByte(line) + "\n";
  std::fputs(text.c_str(), stderr);
}

}  // namespace platform
