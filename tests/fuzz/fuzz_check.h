// What a fuzz target holds of its result: a broken promise ends the run
// with a crash report, which libFuzzer keeps as an input to replay.
#pragma once

#include <cstdlib>

namespace fuzz {

inline void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace fuzz
