#!/usr/bin/env bash
# Builds Kivanta and the emulated device, creates a device (default ./device)
# with Kivanta installed, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-./device}

scripts/install-deps.sh
# Only what the device runs: the test command builds the tests and benchmarks.
began=$SECONDS
KIV_TARGETS="KivTools KivWakeUp KivToolsShortCut kivdevice" \
  scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "start.sh: the build took $((SECONDS - began)) s"

kivdevice=build/bin/kivdevice
if [ ! -f "$root/device.db" ]; then
  "$kivdevice" --root "$root" init
fi
# The first start of KivTools writes the data files it is missing; without a
# window (a start without words shows the mode indicator).
"$kivdevice" --root "$root" exec KivTools ReSchedule
echo "Device: $(cd "$root" && pwd)"
echo "Kivanta data files: $("$kivdevice" --root "$root" path '\Program Files\Kivanta')"
# The device runs in the foreground until Ctrl-C; open the printed address
# (it holds the access token) in a browser to see and tap the screen.
exec "$kivdevice" --root "$root" start --http "127.0.0.1:${KIV_HTTP_PORT:-8240}"
