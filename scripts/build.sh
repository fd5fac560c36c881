#!/usr/bin/env bash
# Configures and builds one configuration:
#   build.sh DIR [cmake options...]
# KIV_TARGETS="a b" builds only those targets (and what they need).
# KIV_JOBS=N limits the parallel compiles (default: every core).
# Compiles through ccache when it is installed (KIV_CCACHE=0 turns it off).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
launcher=()
if [ "${KIV_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
read -r -a targets <<<"${KIV_TARGETS:-}"
ninja -C "$dir" -j"${KIV_JOBS:-$(nproc)}" "${targets[@]}"
