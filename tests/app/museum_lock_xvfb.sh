#!/usr/bin/env bash
# A visitor at a locked kiosk: Quorview under a virtual X server in museum
# mode without a menu bar. On WORLD a label is dragged, the map right-clicked
# and the editing keys pressed; after the time-outs every file of the folder
# is as it was and only the main window shows. With the menu bar on, the same
# drag rewrites the label's file and the right-click opens the pop-up, so the
# inputs did reach the map.
# Usage: museum_lock_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail
source "$(dirname "$0")/xvfb_lib.sh"
[ "${1:-}" = "--inside" ] || xvfb_run_inside "$1" "$2" "$3" 240

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
xvfb_inside_environment "$work"
fail() { echo "FAILED: $*"; grep -v dconf "$work/stderr.txt" 2>/dev/null || true; exit 1; }

# The AUSTRALIA label of WORLD, measured at this screen size with the bundled
# fonts and no window manager.
LABEL_X=1470 LABEL_Y=648

showing_world() { xdotool search --onlyvisible --name "/WORLD$" >/dev/null 2>&1; }
sums() { find . -type f -print0 | sort -z | xargs -0 sha1sum; }

# Starts a kiosk in a fresh copy of the data with MENU BAR set to $1.
start_kiosk() {
  rm -rf "$work/run"
  cp -r "$data" "$work/run"
  cd "$work/run"
  local key value
  while read -r key value; do
    key=${key//_/ }
    sed -i "s/^$key: .*/$key: $value/" QUORVEL.INI
    grep -qx "$key: $value" QUORVEL.INI || fail "QUORVEL.INI has no $key"
  done <<EOF
MUSEUM_MODE YES
MENU_BAR $1
CAN_EXIT NO
WELCOME_SCREEN NO
START_SCREEN NO
INIT_TIMEOUT 2
TIMEOUT 6
EOF
  "$quorview" 2>>"$work/stderr.txt" &
  pid=$!
  wait_for "WORLD" --onlyvisible --name "/WORLD$"
  sleep 3  # the first rendering
}

stop_kiosk() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  cd "$work"
}

drag_label() {
  xdotool mousemove "$LABEL_X" "$LABEL_Y" mousedown 1
  sleep 0.3
  xdotool mousemove $((LABEL_X + 20)) $((LABEL_Y + 15))
  sleep 0.3
  xdotool mousemove $((LABEL_X + 40)) $((LABEL_Y + 30))
  sleep 0.3
  xdotool mouseup 1
  sleep 1
}

right_click() {
  xdotool mousemove $((LABEL_X - 300)) $((LABEL_Y - 100)) click 3
  sleep 1
}

# ---- locked: nothing a visitor does changes a file or leaves a window ----
start_kiosk NO
before=$(sums)
drag_label
right_click
[ "$(visible)" -eq 1 ] || fail "the right-click opened a window: $(visible) show"
for key in ctrl+s ctrl+d ctrl+a F1 ctrl+m alt+Return Next Prior ctrl+b ctrl+r ctrl+t; do
  xdotool key "$key"
  sleep 0.5
done
xdotool mousemove $((LABEL_X - 200)) $((LABEL_Y - 200)) click 1
sleep 0.5
xdotool mousemove $((LABEL_X - 100)) $((LABEL_Y - 200)) click 1
sleep 9  # past TIMEOUT
showing_world || fail "WORLD no longer shows"
[ "$(visible)" -eq 1 ] || fail "$(visible) windows show after the time-outs"
after=$(sums)
[ "$before" = "$after" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after") || true)"
stop_kiosk

# ---- with the menu bar the same inputs reach the map ----
start_kiosk YES
country=$(sha1sum WORLD.country.txt)
drag_label
[ "$(sha1sum WORLD.country.txt)" != "$country" ] || fail "the drag missed the label at $LABEL_X,$LABEL_Y"
right_click
[ "$(visible)" -ge 2 ] || fail "the right-click opened no pop-up with the menu bar"
xdotool key Escape
stop_kiosk

grep -E "Gtk-(WARNING|CRITICAL)" "$work/stderr.txt" && fail "the toolkit warned"
echo "A locked kiosk kept every file and showed no window; with the menu bar the drag and the pop-up acted"
