#!/usr/bin/env bash
# Kills KivTools with SIGKILL at a random moment of a switch, over and over:
# a hand switch ("SetMode"), an automatic one (a scheduled start at a time
# entry) and a scheduled start with nothing due, in turn. After each kill:
#  - device.db passes SQLite's integrity check;
#  - journal sequence numbers run on without a gap;
#  - every registry value that changed has its journal row, and the last
#    journaled write is in the registry (a value and its row land together);
#  - a scheduled start still has the next start pending (no chain lost),
#    unless it was killed before its first device call (counted apart);
# then the next start of the program (a word it does not know) must end
# (no hang) and leave:
#  - the device's settings as a whole switch to the current mode leaves them
#    (not torn), and no switch recorded;
#  - every data file byte for byte a version a complete switch leaves.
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
install=$dev/fs/Program\ Files/Kivanta
record=$install/KivSwitch.txt
log=$install/KivLog.txt

kiv init >/dev/null
kiv clock set "2026-12-03 09:00:00" >/dev/null
kiv exec KivTools ReSchedule >/dev/null 2>&1 </dev/null # the background window stays up
# Time entries every day: mode 1 at 10:00, mode 3 at 11:00.
set_switch_time() {
  sed -i "s|<Switch Time : [^>]*>|<Switch Time : $2>|" "$install/KivModes/KivMode$1.txt"
}
set_switch_time 1 "1234567:10:00/"
set_switch_time 3 "1234567:11:00/"

# Starts KivTools with the words as the device's launcher would; its pid in $pid.
start_kivtools() {
  KIV_DEVICE=$dev KIV_MODULE='\Program Files\Kivanta\KivTools.exe' KIV_CMDLINE="$*" \
    "$bin/KivTools" >/dev/null 2>&1 </dev/null &
  pid=$!
}

# The daemon removes a request as it starts its program.
take_request() { db "DELETE FROM run_at_time WHERE lpath LIKE '%kivtools.exe'" 2>/dev/null || true; }

# Each kind of run: its clock and its words; a scheduled start's request
# taken as the daemon takes it.
prepare() {
  case $1 in
    hand) kiv clock set "2026-12-03 09:30:00" >/dev/null; words="SetMode $2" ;;
    automatic)
      kiv clock set "2026-12-03 $([ "$2" = 1 ] && echo 10 || echo 11):00:05" >/dev/null
      words=AppRunAtTime
      take_request
      ;;
    scheduled)
      kiv clock set "2026-12-03 12:30:00" >/dev/null
      words=AppRunAtTime
      take_request
      ;;
  esac
}

# The log grows with every switch: it is checked for whole lines instead. A
# save killed before its rename leaves its temporary file: counted apart.
files_digest() {
  (cd "$dev/fs" && find . -type f ! -name KivLog.txt ! -name '*.kivtmp*' -print0 |
    sort -z | xargs -0 md5sum)
}
current_mode() { sed -n 's/.*<DefaultMode : \([0-9]*\)>.*/\1/p' "$install/KivModes/KivPhone.txt"; }
settings() { kiv reg dump | sort; }

# What whole switches leave: the files, and the settings of each mode.
known=$work/known_files
for kind in hand automatic scheduled; do
  for mode in 1 3; do
    prepare $kind $mode
    start_kivtools $words
    wait "$pid"
    kiv wait-idle --timeout 30 >/dev/null
    files_digest >>"$known"
    settings >"$work/settings$(current_mode)"
  done
done
sort -u -o "$known" "$known"

failures=0
fail() {
  echo "run $run ($kind, ${delay_ms} ms): $*"
  failures=$((failures + 1))
}

killed=0 mid_switch=0 torn=0 chains_lost=0 before_first=0 hangs=0
for ((run = 1; run <= runs; run++)); do
  kinds=(hand automatic scheduled)
  kind=${kinds[run % 3]}
  mode=$(((run / 3) % 2 == 0 ? 1 : 3))
  prepare $kind $mode
  settings >"$work/before"
  since=$(db "SELECT coalesce(max(seq), 0) FROM journal")
  delay_ms=$((RANDOM % (max_delay_ms + 1)))
  start_kivtools $words
  sleep "$(printf '0.%03d' "$delay_ms")"
  if kill -9 "$pid" 2>/dev/null; then
    killed=$((killed + 1))
  fi
  wait "$pid" 2>/dev/null || true
  kiv wait-idle --timeout 30 >/dev/null || { hangs=$((hangs + 1)); fail "device not idle after the kill"; }

  [ "$(db "PRAGMA integrity_check")" = ok ] || fail "integrity check failed"
  read -r count first last <<<"$(db -separator ' ' \
    "SELECT count(*), coalesce(min(seq), 0), coalesce(max(seq), 0) FROM journal WHERE seq > $since")"
  if [ "$count" -gt 0 ] && [ $((last - first + 1)) -ne "$count" ]; then
    fail "journal has a gap ($count rows from $first to $last)"
  fi
  db "SELECT substr(line, 13) FROM journal WHERE seq > $since AND line LIKE 'RegSetValue %'" \
    >"$work/journaled"
  settings >"$work/after"
  while IFS= read -r changed; do
    grep -qxF -- "$changed" "$work/journaled" || fail "changed without a journal row: $changed"
  done < <(comm -13 "$work/before" "$work/after")
  last_write=$(tail -n 1 "$work/journaled")
  if [ -n "$last_write" ] && ! grep -qxF -- "$last_write" "$work/after"; then
    fail "journaled but not in the registry: $last_write"
  fi
  if [ -s "$record" ] || ! cmp -s "$work/after" "$work/settings$(current_mode)"; then
    mid_switch=$((mid_switch + 1))
  fi
  if [ "$kind" != hand ] && ! kiv wakeups | grep -q 'KivTools.exe'; then
    # Killed before its first device call, between the device's removal of
    # the request and the program's first lines: no program code can close
    # that window, so it is counted apart.
    if [ "$(db "SELECT count(*) FROM journal WHERE seq > $since AND pid = $pid")" = 0 ]; then
      before_first=$((before_first + 1))
    else
      chains_lost=$((chains_lost + 1))
      fail "no start of KivTools pending after a killed scheduled start"
    fi
  fi

  # The next start of the program.
  start_kivtools Boot
  if ! timeout 30 tail --pid="$pid" -f /dev/null; then
    hangs=$((hangs + 1))
    fail "the next start did not end"
  fi
  wait "$pid" || fail "the next start failed"
  kiv wait-idle --timeout 30 >/dev/null || { hangs=$((hangs + 1)); fail "device not idle after the next start"; }
  if [ -s "$record" ] || ! cmp -s <(settings) "$work/settings$(current_mode)"; then
    torn=$((torn + 1))
    fail "torn after the next start: mode $(current_mode)"
  fi
  while IFS= read -r line; do
    grep -qxF -- "$line" "$known" || fail "file not as a complete switch leaves it: $line"
  done < <(files_digest)
  [ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the log ends mid-line"
done

# The device still switches whole after all that.
start_kivtools SetMode 3
wait "$pid" || fail "a complete switch failed"
kiv wait-idle --timeout 30 >/dev/null || fail "device not idle at the end"
[ "$(db "PRAGMA integrity_check")" = ok ] || fail "integrity check failed at the end"

leftovers=$(find "$dev/fs" -name '*.kivtmp*' | wc -l)
echo "$runs runs, $killed killed before they ended, $mid_switch landed mid-switch," \
  "$torn torn after the next start, $chains_lost chains lost, $hangs hangs," \
  "$before_first scheduled starts killed before their first device call, $failures failures," \
  "$leftovers temporary files of killed saves left"
[ "$failures" -eq 0 ]
