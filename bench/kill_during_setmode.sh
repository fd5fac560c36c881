#!/usr/bin/env bash
# Kills KivTools with SIGKILL at a random moment of "SetMode", over and over,
# and checks after each kill that nothing was lost or torn:
#  - device.db passes SQLite's integrity check;
#  - journal sequence numbers run on without a gap;
#  - every registry value that changed has its journal row, and the last
#    journaled write is in the registry (a value and its row land together);
#  - every data file is byte for byte a version a complete switch leaves;
#  - a complete switch afterwards succeeds and the device goes idle.
# usage: bench/kill_during_setmode.sh BIN_DIR [RUNS] [MAX_DELAY_MS] (needs the sqlite3 shell)
set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR [RUNS] [MAX_DELAY_MS]}" && pwd)
runs=${2:-200}
max_delay_ms=${3:-25}
work=$(mktemp -d /tmp/kivkill.XXXXXX)
dev=$work/device
kiv() { "$bin/kivdevice" --root "$dev" "$@"; }
trap 'kiv poweroff >/dev/null 2>&1; rm -rf "$work"' EXIT
db() { sqlite3 -cmd ".timeout 5000" "$dev/device.db" "$@"; }

kiv init >/dev/null
kiv clock set "2026-12-03 16:09:00" >/dev/null
kiv exec KivTools ReSchedule >/dev/null 2>&1 </dev/null  # the background window stays up

# Starts KivTools "SetMode N" as the device's launcher would; its pid in $pid.
start_setmode() {
  KIV_DEVICE=$dev KIV_MODULE='\Program Files\Kivanta\KivTools.exe' KIV_CMDLINE="SetMode $1" \
    "$bin/KivTools" >/dev/null 2>&1 &
  pid=$!
}

# The log grows with every switch: it is checked for whole lines instead. A
# save killed before its rename leaves its temporary file: counted apart.
files_digest() {
  (cd "$dev/fs" && find . -type f ! -name KivLog.txt ! -name '*.kivtmp*' -print0 |
    sort -z | xargs -0 md5sum)
}
log=$dev/fs/Program\ Files/Kivanta/KivLog.txt

known=$work/known_files
for mode in 1 3 1 3; do
  start_setmode $mode
  wait "$pid"
  files_digest >>"$known"
done
sort -u -o "$known" "$known"

failures=0
fail() {
  echo "run $run (mode $mode, ${delay_ms} ms): $*"
  failures=$((failures + 1))
}

killed_before_end=0
for ((run = 1; run <= runs; run++)); do
  mode=$((run % 2 == 0 ? 1 : 3))
  kiv reg dump | sort >"$work/before"
  since=$(db "SELECT coalesce(max(seq), 0) FROM journal")
  delay_ms=$((RANDOM % (max_delay_ms + 1)))
  start_setmode $mode
  sleep "$(printf '0.%03d' "$delay_ms")"
  if kill -9 "$pid" 2>/dev/null; then
    killed_before_end=$((killed_before_end + 1))
  fi
  wait "$pid" 2>/dev/null || true
  kiv wait-idle --timeout 30 >/dev/null || fail "device not idle after the kill"

  [ "$(db "PRAGMA integrity_check")" = ok ] || fail "integrity check failed"
  read -r count first last <<<"$(db -separator ' ' \
    "SELECT count(*), coalesce(min(seq), 0), coalesce(max(seq), 0) FROM journal WHERE seq > $since")"
  if [ "$count" -gt 0 ] && [ $((last - first + 1)) -ne "$count" ]; then
    fail "journal has a gap ($count rows from $first to $last)"
  fi
  db "SELECT substr(line, 13) FROM journal WHERE seq > $since AND line LIKE 'RegSetValue %'" \
    >"$work/journaled"
  kiv reg dump | sort >"$work/after"
  while IFS= read -r changed; do
    grep -qxF -- "$changed" "$work/journaled" || fail "changed without a journal row: $changed"
  done < <(comm -13 "$work/before" "$work/after")
  last_write=$(tail -n 1 "$work/journaled")
  if [ -n "$last_write" ] && ! grep -qxF -- "$last_write" "$work/after"; then
    fail "journaled but not in the registry: $last_write"
  fi
  while IFS= read -r line; do
    grep -qxF -- "$line" "$known" || fail "file not as a complete switch leaves it: $line"
  done < <(files_digest)
  [ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the log ends mid-line"
done

# The device still switches whole after all that.
start_setmode 3
wait "$pid" || fail "a complete switch failed"
kiv wait-idle --timeout 30 >/dev/null || fail "device not idle at the end"
[ "$(db "PRAGMA integrity_check")" = ok ] || fail "integrity check failed at the end"

leftovers=$(find "$dev/fs" -name '*.kivtmp*' | wc -l)
echo "$runs runs, $killed_before_end killed before they ended, $failures failures," \
  "$leftovers temporary files of killed saves left"
[ "$failures" -eq 0 ]
