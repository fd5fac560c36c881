#!/usr/bin/env bash
# Whole-process figures on a fresh device:
#  - the CPU of "KivTools SetMode 3" against "KivTools Nothing", pairs
#    alternated, summed over RUNS pairs (the background window already up);
#  - a preview of 7 and DAYS days and a clock advance of 7 days on a device
#    with five modes of four weekday switch times each.
# usage: bench/whole_process_timings.sh BIN_DIR [RUNS] [DAYS]
set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR [RUNS] [DAYS]}" && pwd)
runs=${2:-50}
days=${3:-365}
work=$(mktemp -d /tmp/kivtimings.XXXXXX)
dev=$work/device
kiv() { "$bin/kivdevice" --root "$dev" "$@"; }
trap 'kiv poweroff >/dev/null 2>&1; rm -rf "$work"' EXIT

# The CPU seconds (user + system) that the command's processes used.
cpu_of() {
  (
    "$@" >/dev/null
    times
  ) | awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.6f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2]
  }'
}

# Seconds of wall time the command took.
wall_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}

kiv init >/dev/null
kiv clock set "2026-12-14 00:00:00" >/dev/null
kiv exec KivTools ReSchedule >/dev/null  # the background window stays up

start_tools() {
  KIV_DEVICE=$dev KIV_MODULE='\Program Files\Kivanta\KivTools.exe' KIV_CMDLINE="$*" \
    "$bin/KivTools"
}
for ((run = 0; run < runs; run++)); do
  echo "$(cpu_of start_tools Nothing) $(cpu_of start_tools SetMode 3)"
done | awk '{ n += $1; s += $2 } END {
  printf "KivTools Nothing:   %.2f ms CPU a run\n", n * 1000 / NR
  printf "KivTools SetMode 3: %.2f ms CPU a run (%.2fx)\n", s * 1000 / NR, s / n
}'

for mode in 1 2 3 4 5; do
  entries=""
  for entry in 0 1 2 3; do entries="${entries}12345:$((6 + entry * 4)):$((mode * 7))/"; done
  sed -i "s|<Switch Time : [^>]*>|<Switch Time : $entries>|" \
    "$dev/fs/Program Files/Kivanta/KivModes/KivMode$mode.txt"
done
kiv exec KivTools ReSchedule >/dev/null
for length in 7 "$days"; do
  echo "preview of $length days: $(wall_of kiv preview --days "$length") s"
done
echo "clock advance 7d: $(wall_of kiv clock advance 7d) s"
