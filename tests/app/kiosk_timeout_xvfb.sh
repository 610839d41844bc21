#!/usr/bin/env bash
# A kiosk left alone with a text open: Quorview under a virtual X server with
# the start screen, a short user timeout, the time-out pop-up and the restart
# on timeout, at two screen sizes. On WORLD a visitor clicks Key and walks
# away: the timeout closes the Key and lets the replay go on, and the next one
# brings the start screen. Another clicks Key, then opens a dialog (the
# panel's Set Date; at 1280x720, where the Key covers that button, Earthquakes
# > Event Sizes) and walks away: through three time-outs the dialog stays
# above the frame, the replay only goes on (no screen comes under the dialog)
# and the dialog still answers a key; with and without a window manager.
# Usage: kiosk_timeout_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail
source "$(dirname "$0")/xvfb_lib.sh"
[ "${1:-}" = "--inside" ] || xvfb_run_inside "$1" "$2" "$3" 280 1920x1080 1280x720

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
xvfb_inside_environment "$work"
fail() {
  echo "FAILED ($XVFB_SCREEN, ${wm_name:-}, ${visitor:-}): $*"
  grep -v dconf "$work/stderr.txt" 2>/dev/null || true
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}

TIMEOUT_S=6
# The legend's Key button and the panel's Set Date, measured at each screen
# size with the bundled fonts (the Key lower under openbox's title bar).
# The Earthquakes item of the bar is at $QUAKES_X, the bar at $BAR_Y.
QUAKES_X=110
case $XVFB_SCREEN in
  1920x1080) KEY_X=1837 KEY_Y=49 KEY_Y_OPENBOX=68 DIALOG='Set Initial Time' ;;
  1280x720) KEY_X=1209 KEY_Y=48 KEY_Y_OPENBOX=67 DIALOG='Event Sizes' ;;
  *) fail "no places measured at this size" ;;
esac
open_dialog() {
  if [ "$DIALOG" = 'Set Initial Time' ]; then
    xdotool mousemove 817 1014 click 1
  else
    xdotool mousemove "$QUAKES_X" "$BAR_Y" click 1
    sleep 1
    xdotool key d
  fi
}

# The frame's caption: the view's path while a view shows, "Kestrune" on the screens.
caption() { xdotool search --onlyvisible --name "^Kestrune" getwindowname %@ 2>/dev/null | head -1; }
frame_id() { xdotool search --onlyvisible --name "^Kestrune" 2>/dev/null | head -1; }
dialog_id() { xdotool search --onlyvisible --name "^$DIALOG\$" 2>/dev/null | head -1; }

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
dialog_shown() { [ -n "$(dialog_id)" ]; }
start_screen() { [ "$(caption)" = "Kestrune" ]; }

# An action the busy program missed while drawing is made again, until shown.
again_until() {
  local action=$1 what=$2 try i
  shift 2
  for try in $(seq 1 5); do
    sleep 0.5
    $action
    for i in $(seq 1 20); do "$@" && return 0; sleep 0.1; done
  done
  fail "$what did not open; the caption is '$(caption)', $(visible) windows show"
}
click_key() { xdotool mousemove "$KEY_X" "$key_y" click 1; }

for row in "none|key" "none|key_then_dialog" "openbox|key_then_dialog"; do
  IFS='|' read -r wm_name visitor <<<"$row"
  stop_openbox
  key_y=$KEY_Y
  if [ "$wm_name" = openbox ]; then
    start_openbox
    key_y=$KEY_Y_OPENBOX
  fi
  rm -rf "$work/run" "$work/config"
  cp -r "$data" "$work/run"
  cd "$work/run"
  setting() { sed -i "s/^$1: .*/$1: $2/" QUORVEL.INI; grep -qx "$1: $2" QUORVEL.INI || fail "QUORVEL.INI has no $1"; }
  setting "START SCREEN" YES
  setting "SHOW KEY BUTTON" YES
  setting "INIT TIMEOUT" 2
  setting "TIMEOUT" "$TIMEOUT_S"
  setting "INACTIVE POPUP" YES
  setting "RESTART WHEN TIMEOUT" YES

  "$quorview" 2>>"$work/stderr.txt" &
  pid=$!
  # The start screen, then the button menu, each go on after INIT TIMEOUT.
  wait_until "WORLD" 600 showing_world
  again_until click_key "the Key over WORLD" key_shown
  if [ "$visitor" = key ]; then
    # Only the timeout leads from WORLD to a screen here: the first lets the
    # replay go on (the Key goes with it), the second restarts.
    wait_until "the start screen" 300 start_screen
    [ "$(visible)" -eq 1 ] || fail "the Key outlived the view: $(visible) windows show"
  else
    key=$(xdotool search --onlyvisible --class Quorview | grep -vx "$(frame_id)" | head -1)
    again_until open_dialog "$DIALOG" dialog_shown
    sleep 0.5
    frame=$(frame_id) dialog=$(dialog_id)
    stands_above "$dialog" "$frame" || fail "the frame came over $DIALOG"
    stands_above "$key" "$frame" || fail "opening $DIALOG put the Key behind the frame"
    # The first time-out closes the Key; each plays, none restarts under the dialog.
    wait_until "the Key to close" $((TIMEOUT_S * 10 + 40)) bash -c "! xdotool search --onlyvisible --class Quorview | grep -qx $key"
    sleep $((TIMEOUT_S * 2 + 2))
    showing_world || fail "a time-out left WORLD under the dialog: the caption is '$(caption)'"
    dialog_shown || fail "$DIALOG went"
    [ "$(frame_id)" = "$frame" ] || fail "the frame changed"
    stands_above "$dialog" "$frame" || fail "after the time-outs the frame stands over $DIALOG"
    # The dialog still has the keyboard: Escape cancels it.
    xdotool key Escape
    for i in $(seq 1 30); do dialog_shown || break; sleep 0.1; done
    dialog_shown && fail "$DIALOG no longer answered Escape"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  echo "$XVFB_SCREEN, $wm_name, $visitor: the time-outs played and the windows kept their order"
  cd "$work"
done
stop_openbox
grep -E "Gtk-(WARNING|CRITICAL)" "$work/stderr.txt" && fail "the toolkit warned"
echo "Key (and a dialog) left open on WORLD: the time-outs closed the Key, played, and kept the dialog on top"
