#!/usr/bin/env bash
# Builds every configuration and runs every test: the normal build, then a
# build under AddressSanitizer + UndefinedBehaviorSanitizer with the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build -j"$(nproc)" --output-on-failure

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKIV_SANITIZE=ON -DKIV_FUZZ=ON -DKIV_BENCH=OFF
ctest --test-dir build-asan -j"$(nproc)" --output-on-failure
