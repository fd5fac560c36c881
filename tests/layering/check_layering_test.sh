#!/usr/bin/env bash
# The layering check on a copy of the source tree: clean as it is, and
# failing, with the offending include named, on each kind of planted
# violation.
#   check_layering_test.sh SOURCE_ROOT
set -euo pipefail
source_root=$(cd "$1" && pwd)
check=$source_root/scripts/check-layering.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/kivlayering.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $1" >&2
  failures=$((failures + 1))
}

# The sources are copied once; every planted file is named planted*, so
# removing those gives the tree back as it was.
mkdir "$work/tree"
for folder in common platform KivTools KivWakeUp KivToolsShortCut emulator tests bench; do
  cp -r "$source_root/$folder" "$work/tree/"
done
fresh_copy() {
  find "$work/tree" -name 'planted*' -delete
}

# An include written as given: <x> and "x" stay, a bare name is quoted.
include_line() {
  case $1 in
    \<* | \"*) echo "#include $1" ;;
    *) echo "#include \"$1\"" ;;
  esac
}

# expect_violation NAME WANTED_TEXT FILE INCLUDE [FILE INCLUDE...]
expect_violation() {
  local name=$1 wanted=$2
  shift 2
  fresh_copy
  while [ $# -gt 0 ]; do
    mkdir -p "$(dirname "$work/tree/$1")"
    printf '%s\n' "$(include_line "$2")" >>"$work/tree/$1"
    # A planted header that another planted file includes must exist.
    case $2 in
      ../* | \<*) ;;
      */planted.*) mkdir -p "$(dirname "$work/tree/$2")" && touch "$work/tree/$2" ;;
    esac
    shift 2
  done
  if out=$("$check" "$work/tree" 2>&1); then
    fail "$name: the check passed"
  elif ! grep -qF -- "$wanted" <<<"$out"; then
    fail "$name: the report does not name '$wanted': $out"
  fi
}

fresh_copy
out=$("$check" "$work/tree" 2>&1) || fail "the tree as it is: $out"

expect_violation "program code includes an emulated header" \
  "KivTools/modes/planted.cc:1 includes platform/emulated/storage/device_db.h" \
  KivTools/modes/planted.cc platform/emulated/storage/device_db.h
expect_violation "a program test includes an emulated header" \
  "KivWakeUp/planted_test.cc:1 includes platform/emulated/clock/device_clock.h" \
  KivWakeUp/planted_test.cc platform/emulated/clock/device_clock.h
expect_violation "program code includes the emulator" \
  "common/planted.h:1 includes emulator/explain/preview.h" \
  common/planted.h emulator/explain/preview.h
expect_violation "the platform includes program code" \
  "platform/emulated/planted.cc:1 includes common/text.h" \
  platform/emulated/planted.cc common/text.h
expect_violation "a platform header includes program code" \
  "platform/planted.h:1 includes KivTools/config/global_config.h" \
  platform/planted.h KivTools/config/global_config.h
expect_violation "two KivTools folders include each other" "cycle" \
  KivTools/config/planted.cc KivTools/phone/planted.h \
  KivTools/phone/planted.cc KivTools/config/planted.h
expect_violation "three KivTools folders include each other around" "cycle" \
  KivTools/config/planted.cc KivTools/modes/planted.h \
  KivTools/modes/planted.cc KivTools/resources/planted.h \
  KivTools/resources/planted.cc KivTools/config/planted.h

expect_violation "an angle include of an emulated header" \
  "KivTools/ui/planted.cc:1 includes platform/emulated/storage/device_db.h" \
  KivTools/ui/planted.cc '<platform/emulated/storage/device_db.h>'
expect_violation "a relative include of an emulated header" \
  "KivTools/ui/planted.cc:1 includes platform/emulated/storage/device_db.h" \
  KivTools/ui/planted.cc ../../platform/emulated/storage/device_db.h
expect_violation "common includes a program" \
  "common/planted.cc:1 includes KivTools/config/global_config.h" \
  common/planted.cc KivTools/config/global_config.h
expect_violation "one program includes another" \
  "KivWakeUp/planted.cc:1 includes KivTools/ui/message_dialog.h" \
  KivWakeUp/planted.cc KivTools/ui/message_dialog.h
expect_violation "the emulator includes program code" \
  "emulator/planted.cc:1 includes KivTools/switching/time_switch.h" \
  emulator/planted.cc KivTools/switching/time_switch.h
expect_violation "the emulator includes the wake-up helper" \
  "emulator/cli/planted.cc:1 includes KivWakeUp/wake_up.h" \
  emulator/cli/planted.cc KivWakeUp/wake_up.h
expect_violation "the programs' rules include another folder of the main program" \
  "KivTools/rules/planted.cc:1 includes KivTools/config/event_log.h" \
  KivTools/rules/planted.cc KivTools/config/event_log.h
expect_violation "program code includes a test fixture outside its tests" \
  "KivTools/app/planted.cc:1 includes tests/support/test_device.h" \
  KivTools/app/planted.cc tests/support/test_device.h
expect_violation "two emulator rooms include each other" "cycle" \
  emulator/operate/planted.cc emulator/explain/preview.h
expect_violation "the emulator's core includes its web server and back" "cycle" \
  emulator/web/planted.cc emulator/explain/preview.h \
  emulator/explain/planted.cc emulator/web/http_server.h

expect_violation "two emulated services include each other" "cycle" \
  platform/emulated/storage/planted.cc platform/emulated/clock/planted.h \
  platform/emulated/clock/planted.cc platform/emulated/storage/planted.h
expect_violation "a lower emulated service includes a higher one" \
  "platform/emulated/ipc/planted.cc:1 includes platform/emulated/toolkit/toolkit.h" \
  platform/emulated/ipc/planted.cc platform/emulated/toolkit/toolkit.h
expect_violation "an emulated service includes one on its own floor" \
  "platform/emulated/telephony/planted.cc:1 includes platform/emulated/pim/calendar_store.h" \
  platform/emulated/telephony/planted.cc platform/emulated/pim/calendar_store.h
expect_violation "an emulated service on no floor" "sensors/ is on no floor" \
  platform/emulated/sensors/planted.cc platform/emulated/storage/device_db.h
expect_violation "a program test sees an emulated type through a fixture" \
  "KivTools/ui/planted_test.cc:1 includes tests/support/device_controls.h, which brings" \
  KivTools/ui/planted_test.cc tests/support/device_controls.h
expect_violation "a program test sees an emulated type through fixtures, two deep" \
  "brings tests/support/device_controls.h -> platform/emulated/toolkit/control_snapshot.h" \
  tests/support/planted.h tests/support/device_controls.h \
  common/planted_test.cc tests/support/planted.h

if [ $failures -ne 0 ]; then
  exit 1
fi
echo "layering check: every planted violation caught"
