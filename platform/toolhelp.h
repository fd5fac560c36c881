// Process snapshot and termination: every process of the device, Kivanta
// programs and simulated ones alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry32 {
  int64_t processId = 0;
  std::u16string exeFile;     // the executable's file name, e.g. "cprog.exe"
  std::u16string modulePath;  // its full device path
};

// The processes that run now, oldest first.
std::vector<ProcessEntry32> CreateToolhelp32Snapshot();

// False when no such process runs.
bool TerminateProcess(int64_t processId, uint32_t exitCode);

}  // namespace platform
