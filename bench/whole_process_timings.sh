#!/usr/bin/env bash
# Whole-process figures, all from one run:
#  - the CPU of "KivTools SetMode 3" against "KivTools Nothing" and against
#    switch_floor (the rows that SetMode 3 writes, captured from a real run
#    on this device, written by a process that does nothing else; and once
#    more between the synced saves of the switch's files), the four
#    alternated and summed over RUNS rounds (the background window already
#    up); the peak memory of a switch; where valgrind is installed, the
#    instructions of each (counted, so the same on a busy machine);
#  - on a device with five modes of four weekday switch times each: a
#    preview of 7 days on it fresh and on one that has run a year (alternated,
#    with the cost of a start early and late in the year), a preview of DAYS
#    days, and a clock advance of 7 days on both devices.
# usage: bench/whole_process_timings.sh BIN_DIR [RUNS] [DAYS]
set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR [RUNS] [DAYS]}" && pwd)
runs=${2:-50}
days=${3:-365}
work=$(mktemp -d /tmp/kivtimings.XXXXXX)
dev=$work/device
old=$work/old
kiv() { "$bin/kivdevice" --root "$dev" "$@"; }
trap '"$bin/kivdevice" --root "$old" poweroff >/dev/null 2>&1 || true
      kiv poweroff >/dev/null 2>&1; rm -rf "$work"' EXIT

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

# A device that the background window runs on, at the bench's start time.
make_device() {
  "$bin/kivdevice" --root "$1" init >/dev/null
  "$bin/kivdevice" --root "$1" clock set "2026-12-14 00:00:00" >/dev/null
  "$bin/kivdevice" --root "$1" exec KivTools ReSchedule >/dev/null
}

# Five modes of four weekday switch times each.
add_switch_times() {
  local mode entry entries
  for mode in 1 2 3 4 5; do
    entries=""
    for entry in 0 1 2 3; do entries="${entries}12345:$((6 + entry * 4)):$((mode * 7))/"; done
    sed -i "s|<Switch Time : [^>]*>|<Switch Time : $entries>|" \
      "$1/fs/Program Files/Kivanta/KivModes/KivMode$mode.txt"
  done
  "$bin/kivdevice" --root "$1" exec KivTools ReSchedule >/dev/null
}

starts_on() {
  "$bin/kivdevice" --root "$1" journal | grep -c ' RunAppAtTime ' || true
}

make_device "$dev"

start_tools() {
  KIV_DEVICE=$dev KIV_MODULE='\Program Files\Kivanta\KivTools.exe' KIV_CMDLINE="$*" \
    "$bin/KivTools"
}
start_floor() { KIV_DEVICE=$dev "$bin/switch_floor" "$work/rows"; }
start_floor_saves() { KIV_DEVICE=$dev "$bin/switch_floor" --with-saves "$work/rows"; }

start_tools SetMode 3 >/dev/null  # the state that the rounds repeat
KIV_DEVICE=$dev "$bin/switch_floor" snapshot "$work/before.db"
start_tools SetMode 3 >/dev/null
echo "switch_floor writes what SetMode 3 wrote:"
KIV_DEVICE=$dev "$bin/switch_floor" capture "$work/before.db" "$work/rows" | sed 's/^/  /'

for ((run = 0; run < runs; run++)); do
  echo "$(cpu_of start_tools Nothing) $(cpu_of start_tools SetMode 3) $(cpu_of start_floor)" \
    "$(cpu_of start_floor_saves)"
done | awk '{ n += $1; s += $2; f += $3; w += $4 } END {
  printf "KivTools Nothing:   %.2f ms CPU a run\n", n * 1000 / NR
  printf "KivTools SetMode 3: %.2f ms CPU a run (%.2fx Nothing, %.2fx switch_floor, %.2fx with its saves)\n",
         s * 1000 / NR, s / n, s / f, s / w
  printf "switch_floor:       %.2f ms CPU a run, %.2f ms with the synced saves a switch makes\n",
         f * 1000 / NR, w * 1000 / NR
}'
if [ -x /usr/bin/time ]; then
  peak=$( { /usr/bin/time -f %M env KIV_DEVICE="$dev" \
    KIV_MODULE='\Program Files\Kivanta\KivTools.exe' KIV_CMDLINE="SetMode 3" \
    "$bin/KivTools" >/dev/null; } 2>&1 | tail -1)
  awk -v kb="$peak" 'BEGIN { printf "peak memory of SetMode 3: %.1f MB\n", kb / 1024 }'
fi

# Instructions the process ran, as callgrind counts them: the least of three
# runs, as one that happens to checkpoint the database's log runs more.
instructions_of() {
  for _ in 1 2 3; do
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      awk '/Collected :/ { print $NF }'
  done | sort -n | head -1
}
if command -v valgrind >/dev/null; then
  floor_ir=$(KIV_DEVICE=$dev instructions_of "$bin/switch_floor" "$work/rows")
  export KIV_MODULE='\Program Files\Kivanta\KivTools.exe'
  switch_ir=$(KIV_DEVICE=$dev KIV_CMDLINE="SetMode 3" instructions_of "$bin/KivTools")
  nothing_ir=$(KIV_DEVICE=$dev KIV_CMDLINE="Nothing" instructions_of "$bin/KivTools")
  unset KIV_MODULE
  awk -v s="$switch_ir" -v f="$floor_ir" -v n="$nothing_ir" 'BEGIN {
    printf "instructions: SetMode 3 %.2f M (%.2fx switch_floor), Nothing %.2f M, switch_floor %.2f M\n",
           s / 1e6, s / f, n / 1e6, f / 1e6
  }'
fi

add_switch_times "$dev"
make_device "$old"
add_switch_times "$old"
echo "clock advance 365d (making the year-old device): $(wall_of \
  "$bin/kivdevice" --root "$old" clock advance 365d) s"
fresh=0
aged=0
rounds=3
for ((round = 0; round < rounds; round++)); do
  fresh=$(awk -v a="$fresh" -v b="$(wall_of kiv preview --days 7)" -v n=$rounds \
    'BEGIN { print a + b / n }')
  aged=$(awk -v a="$aged" -v b="$(wall_of "$bin/kivdevice" --root "$old" preview --days 7)" \
    -v n=$rounds 'BEGIN { print a + b / n }')
done
for length in 7 "$days"; do
  echo "preview of $length days: $(wall_of kiv preview --days "$length") s"
done
first=$(starts_on "$dev")
echo "clock advance 7d: $(wall_of kiv clock advance 7d) s (fresh device)," \
  "$(wall_of "$bin/kivdevice" --root "$old" clock advance 7d) s (year-old device)"
week=$(($(starts_on "$dev") - first))
awk -v f="$fresh" -v o="$aged" -v n="$week" 'BEGIN {
  printf "preview of 7 days (%d program starts), three of each alternated:\n", n
  printf "  fresh device %.2f s (%.1f ms a start), year-old device %.2f s (%.1f ms a start): %.2fx\n",
         f, f * 1000 / n, o, o * 1000 / n, o / f
}'
