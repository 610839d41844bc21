#!/usr/bin/env bash
# SIGTERM while something modal waits for an answer: an unattended kiosk is
# ended by its shutdown, and nobody presses OK. Each case below opens one kind
# of modal run in the real program under a virtual X server, sends SIGTERM,
# and expects the program to end at once with status 0, its settings written.
# Usage: sigterm_modal_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail

if [ "${1:-}" != "--inside" ]; then
  xvfb_run=$1 quorview=$(realpath "$2") data=$(realpath "$3")
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Another test may take the same display number at the same moment: its
  # server then fails to start, and the run is tried once more.
  for attempt in 1 2; do
    status=0
    timeout 300 "$xvfb_run" -a -s "-screen 0 1920x1080x24" bash "$0" --inside "$quorview" "$work" "$data" \
      2>"$work/xvfb.txt" || status=$?
    cat "$work/xvfb.txt" >&2
    grep -q "Xvfb failed to start" "$work/xvfb.txt" || break
  done
  [ "$status" -eq 0 ] || { echo "the run ended with status $status"; exit 1; }
  exit 0
fi

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
export XDG_CONFIG_HOME="$work/config"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1  # no session bus under the virtual server

fail() { echo "FAILED ($case): $*"; exit 1; }

# The menu bar's items, measured at this screen size with the bundled fonts.
FILE_X=10 QUAKES_X=110 BAR_Y=13

wait_for() {
  local what=$1 i
  shift
  for i in $(seq 1 1200); do
    xdotool search "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || fail "Quorview ended while waiting for $what"
    sleep 0.1
  done
  fail "waited for $what"
}

visible() { xdotool search --onlyvisible --class Quorview 2>/dev/null | wc -l; }

# Bar item at x, then one mnemonic key of its popup.
menu() {
  local x=$1 key=$2 try i
  for try in $(seq 1 12); do
    xdotool mousemove "$x" "$BAR_Y" click 1
    for i in $(seq 1 100); do
      [ "$(visible)" -ge 2 ] && break 2
      sleep 0.1
    done
  done
  xdotool key "$key"
}

# Each case: how the modal run is reached, and the caption it shows.
open_start_box() { rm WORLD.VUS; }          # 'Cannot find "WORLD.VUS".' during the start
open_prompt() { menu "$QUAKES_X" m; }        # a prompt dialog of our own templates
open_file_dialog() { menu "$FILE_X" o; }     # the toolkit's file chooser
open_popup_menu() { menu "$FILE_X" Down; }   # a menu of the bar, left open
cases=(
  "start_box|open_start_box|before|^Error\$"
  "prompt|open_prompt|after|^Magnitude\$"
  "file_dialog|open_file_dialog|after|^Open\$"
  "popup_menu|open_popup_menu|after|"
)

for row in "${cases[@]}"; do
  IFS='|' read -r case opener when caption <<<"$row"
  rm -rf "$work/run" "$work/config"
  cp -r "$data" "$work/run"
  cd "$work/run"
  sed -i -e "s/^DEBUG:.*/DEBUG: YES/" QUORVEL.INI
  [ "$when" = before ] && "$opener"
  touch -d '-2 seconds' "$work/started"
  "$quorview" 2>>"$work/stderr.txt" &
  pid=$!
  if [ "$when" = after ]; then
    wait_for "the WORLD view" --name '^Kestrune - .*/WORLD$'
    "$opener"
  fi
  if [ -n "$caption" ]; then
    wait_for "the modal window $caption" --onlyvisible --name "$caption"
  else
    for i in $(seq 1 100); do [ "$(visible)" -ge 2 ] && break; sleep 0.1; done
    [ "$(visible)" -ge 2 ] || fail "the menu did not open"
  fi
  sleep 1
  start=$(date +%s.%N)
  kill -TERM "$pid"
  status=0
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "Quorview still ran 10 s after SIGTERM"
  fi
  wait "$pid" || status=$?
  end=$(date +%s.%N)
  [ "$status" -eq 0 ] || fail "Quorview ended with status $status"
  grep -q "Termination signal: Exit" Debug.txt || fail "no termination line in Debug.txt"
  grep -q "Return from application" Debug.txt || fail "the program did not end through its exit"
  [ QUORVEL.INI -nt "$work/started" ] || fail "the settings were not written at the end"
  echo "$case: ended $(echo "$end - $start" | bc) s after SIGTERM, settings written"
  cd "$work"
done
grep -E "Gtk-CRITICAL" "$work/stderr.txt" && { case=all; fail "the toolkit complained"; }
echo "SIGTERM ended every kind of modal run at once"
