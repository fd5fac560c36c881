// The main program's resources: its four empty dialog templates.
#pragma once

#include "platform/resource.h"

namespace kiv {

inline constexpr int kBackgroundDialog = 103;
inline constexpr int kToolsDialog = 107;
inline constexpr int kMenuDialog = 108;
inline constexpr int kGraphDialog = 109;

// The program's module: what its windows load their templates from.
const platform::ResourceModule& ProgramModule();

}  // namespace kiv
