#!/usr/bin/env bash
# Fails when an include crosses the layering: program code and its tests
# reach the device only through platform/ (never platform/emulated/ or
# emulator/), platform/ never sees program code or the emulator, and the
# folders of KivTools/ (config, app, modes, ...; a subfolder counts as its
# top folder) include each other without a cycle.
#   check-layering.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

status=0
violation() {
  echo "layering: $1" >&2
  status=1
}

# FILE:LINE:TARGET for every quoted include under the given folders.
includes() {
  grep -rHnE --include='*.h' --include='*.cc' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@" |
    sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/' || true
}

while IFS=: read -r file line target; do
  case $target in
    platform/emulated/* | emulator/*)
      violation "$file:$line includes $target: program code uses platform/ and tests/support/" ;;
  esac
done < <(includes common KivTools KivWakeUp KivToolsShortCut)

while IFS=: read -r file line target; do
  case $target in
    common/* | KivTools/* | KivWakeUp/* | KivToolsShortCut/* | emulator/*)
      violation "$file:$line includes $target: platform/ knows no program code" ;;
  esac
done < <(includes platform)

edges=$(includes KivTools | while IFS=: read -r file _ target; do
  [[ $target == KivTools/*/* ]] || continue
  from=${file#KivTools/}
  to=${target#KivTools/}
  [ "${from%%/*}" != "${to%%/*}" ] && echo "${from%%/*} ${to%%/*}"
done | sort -u)
if ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  violation "the folders of KivTools/ include each other in a cycle: $(echo "$loop" |
    grep -v 'input contains a loop' | sed 's/^tsort: //' | tr '\n' ' ')"
fi

[ $status -eq 0 ] && echo "layering: clean"
exit $status
