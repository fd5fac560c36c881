#!/usr/bin/env bash
# Builds every configuration and runs every test: the normal build, then a
# build under AddressSanitizer + UndefinedBehaviorSanitizer with the fuzzers,
# then the threaded parts under ThreadSanitizer.
#   test.sh [--quick]    --quick: the normal build and its tests only
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

# Each phase's time goes to standard error, to see where a run's time goes.
began=$SECONDS
phase() {
  echo "test.sh: $1 took $((SECONDS - began)) s" >&2
  began=$SECONDS
}

scripts/install-deps.sh
scripts/check-layering.sh
scripts/check-format.sh
phase "dependencies, layering and format"

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase "normal build"
ctest --test-dir build -j"$(nproc)" --output-on-failure
phase "normal tests"
[ $quick -eq 1 ] && exit 0

# The web screen in Debian's Chromium, driven by Playwright.
npm ci --no-audit --no-fund --loglevel=error
KIV_BIN_DIR=build/bin node --test tests/browser/
phase "browser tests"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKIV_SANITIZE=ON -DKIV_FUZZ=ON -DKIV_BENCH=OFF
phase "sanitizer build"
ctest --test-dir build-asan -j"$(nproc)" --output-on-failure
phase "sanitizer tests"

# The threaded parts (messages between threads and processes, the radio
# thread, call handling, the web server and its routes, the device database
# that a process's threads share, with its bursts) once more under
# ThreadSanitizer.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKIV_TSAN=ON -DKIV_BENCH=OFF
phase "thread sanitizer build"
ctest --test-dir build-tsan -j"$(nproc)" --output-on-failure \
  -R 'Message|Window|Ril|CallHandling|CallFilter|BackgroundWindow|BackgroundProcess|Telephony|WebScreen|DeviceApi|DeviceDb|CallBurst'
phase "thread sanitizer tests"
