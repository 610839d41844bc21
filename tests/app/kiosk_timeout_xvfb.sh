#!/usr/bin/env bash
# A kiosk left alone with a text open: Quorview under a virtual X server with
# the start screen, a short user timeout, the time-out pop-up and the restart
# on timeout. On WORLD a visitor clicks Key and walks away: the timeout closes
# the Key and lets the replay go on, and the next one brings the start screen.
# Usage: kiosk_timeout_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail
source "$(dirname "$0")/xvfb_lib.sh"
[ "${1:-}" = "--inside" ] || xvfb_run_inside "$1" "$2" "$3" 150

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
xvfb_inside_environment "$work"
fail() { echo "FAILED: $*"; grep -v dconf "$work/stderr.txt" 2>/dev/null || true; exit 1; }
cp -r "$data" "$work/run"
cd "$work/run"

setting() { sed -i "s/^$1: .*/$1: $2/" QUORVEL.INI; grep -qx "$1: $2" QUORVEL.INI || fail "QUORVEL.INI has no $1"; }
setting "START SCREEN" YES
setting "SHOW KEY BUTTON" YES
setting "INIT TIMEOUT" 2
setting "TIMEOUT" 6
setting "INACTIVE POPUP" YES
setting "RESTART WHEN TIMEOUT" YES

# The legend's Key button, measured at this screen size with the bundled fonts
# and no window manager.
KEY_X=1837 KEY_Y=49

# The frame's caption: the view's path while a view shows, "Kestrune" on the screens.
caption() { xdotool search --onlyvisible --name "^Kestrune" getwindowname %@ 2>/dev/null | head -1; }

wait_until() {
  local what=$1 tenths=$2 i
  shift 2
  for i in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  fail "waited for $what; the caption is '$(caption)', $(visible) windows show"
}
showing_world() { [[ "$(caption)" == */WORLD ]]; }
key_shown() { showing_world && [ "$(visible)" -ge 2 ]; }
start_screen() { [ "$(caption)" = "Kestrune" ]; }

"$quorview" 2>>"$work/stderr.txt" &
pid=$!
# The start screen, then the button menu, each go on after INIT TIMEOUT.
wait_until "WORLD" 600 showing_world
# A click the busy program missed while drawing the map is made again.
for try in $(seq 1 5); do
  sleep 0.5
  xdotool mousemove "$KEY_X" "$KEY_Y" click 1
  for i in $(seq 1 20); do key_shown && break 2; sleep 0.1; done
done
key_shown || fail "the Key did not open over WORLD; the caption is '$(caption)', $(visible) windows show"
# Only the timeout leads from WORLD to a screen here: the first lets the
# replay go on (the Key goes with it), the second restarts.
wait_until "the start screen" 300 start_screen
[ "$(visible)" -eq 1 ] || fail "the Key outlived the view: $(visible) windows show"
kill "$pid"
wait "$pid" 2>/dev/null || true
grep -E "Gtk-(WARNING|CRITICAL)" "$work/stderr.txt" && fail "the toolkit warned"
echo "Key clicked on WORLD and left: the timeout closed it and brought the start screen"
