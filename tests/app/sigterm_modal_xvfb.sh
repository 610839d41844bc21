#!/usr/bin/env bash
# SIGTERM while something modal waits for an answer: an unattended kiosk is
# ended by its shutdown, and nobody presses OK. Each case below opens one kind
# of modal run in the real program under a virtual X server, sends SIGTERM,
# and expects the program to end at once with status 0, its settings written.
# The end is a box's Cancel: after the question about the changed view, and
# in the chooser or the "Replace?" of Save View As, the views stay as they
# were on disk. Every case runs without a window manager and
# under openbox.
# Usage: sigterm_modal_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
if [ "${1:-}" != "--inside" ]; then xvfb_run_inside "$1" "$2" "$3" 540; fi

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
xvfb_inside_environment "$work"

fail() { echo "FAILED ($case, ${wm_name:-}): $*"; exit 1; }

# The menu bar's items, measured at this screen size with the bundled fonts;
# under openbox the bar is below the title bar.
FILE_X=10 QUAKES_X=110 OPTIONS_X=272

# Each case: how the modal run is reached, and the caption it shows.
open_start_box() { rm WORLD.VUS; }          # 'Cannot find "WORLD.VUS".' during the start
open_prompt() { menu "$QUAKES_X" m; }        # a prompt dialog of our own templates
open_file_dialog() { menu "$FILE_X" o; }     # the toolkit's file chooser
open_popup_menu() { menu "$FILE_X" Down; }   # a menu of the bar, left open
# A refusal box over Event Sizes: both carry its caption.
open_box_over_dialog() {
  menu "$QUAKES_X" d
  wait_for "Event Sizes" --onlyvisible --name '^Event Sizes$'
  sleep 0.5
  xdotool key ctrl+a
  xdotool type -- -999
  xdotool key Return
}
# "Problem in latitude" over Add Event over Edit Earthquake File.
open_box_over_two_dialogs() {
  menu "$QUAKES_X" f
  wait_for "the event editor" --onlyvisible --name '^Edit Earthquake File$'
  sleep 0.5
  local editor
  editor=$(xdotool search --onlyvisible --name '^Edit Earthquake File$' | head -1)
  xdotool mousemove --window "$editor" 129 433 click 1  # its Add button, which has no mnemonic
  wait_for "Add Event" --onlyvisible --name '^Add Event$'
  sleep 0.5
  xdotool key Tab Tab Tab Tab Tab Tab ctrl+a
  xdotool type 86
  xdotool key Return
}
# The chooser of Save screen image asks before it replaces a file.
open_replace_question() {
  : >WORLD.jpg
  menu "$OPTIONS_X" Down
  xdotool key Down Return
  wait_for "the save dialog" --onlyvisible --name '^Save As$'
  sleep 0.5
  xdotool key ctrl+a
  xdotool type WORLD.jpg
  sleep 0.5
  # The name's completion may take the first Return.
  for try in 1 2 3; do
    xdotool key Return
    sleep 1
    [ "$(shown '^Replace\?$')" -ge 1 ] && break
  done
}
# The box that refuses a character the code page lacks, over Event Sizes. A
# key whose keysym xdotool has to map first may be lost: one goes before.
open_refusal_box() {
  menu "$QUAKES_X" d
  wait_for "Event Sizes" --onlyvisible --name '^Event Sizes$'
  sleep 0.5
  xdotool key ctrl+a
  xdotool type x
  xdotool key --clearmodifiers EuroSign
  sleep 0.3
  xdotool key omacron
}
# The view's symbols changed from the menu, before a save.
change_the_view() {
  menu "$QUAKES_X" s
  xdotool key c  # Circles
  sleep 0.5
}
# Exit asks about the changed view.
open_save_question() {
  change_the_view
  menu "$FILE_X" x
}
# Save View As's chooser, over the changed view.
open_save_as_dialog() {
  change_the_view
  menu "$FILE_X" a
}
# Save View As asks before it replaces another view.
open_save_as_replace() {
  open_save_as_dialog
  wait_for "the save dialog" --onlyvisible --name '^Save As$'
  sleep 0.5
  xdotool key ctrl+a
  xdotool type JAPAN
  sleep 0.5
  local try
  for try in 1 2 3; do
    xdotool key Return
    sleep 1
    [ "$(shown '^Replace\?$')" -ge 1 ] && break
  done
}
# Each row: case, opener, before or after the start, the caption awaited, how
# many windows carry it, whether the view must stay as it was on disk.
cases=(
  "start_box|open_start_box|before|^Error\$|1|"
  "prompt|open_prompt|after|^Magnitude\$|1|"
  "file_dialog|open_file_dialog|after|^Open\$|1|"
  "popup_menu|open_popup_menu|after||1|"
  "box_over_dialog|open_box_over_dialog|after|^Event Sizes\$|2|"
  "box_over_two_dialogs|open_box_over_two_dialogs|after|^Problem in latitude\$|1|"
  "replace_question|open_replace_question|after|^Replace\\?\$|1|"
  "refusal_box|open_refusal_box|after|^Character not available\$|1|"
  "save_question|open_save_question|after|^The view has changed\\.\$|1|kept"
  "save_as_dialog|open_save_as_dialog|after|^Save As\$|1|kept"
  "save_as_replace|open_save_as_replace|after|^Replace\\?\$|1|kept"
)

for wm_name in none openbox; do
  stop_openbox
  [ "$wm_name" = openbox ] && start_openbox
  for row in "${cases[@]}"; do
    IFS='|' read -r case opener when caption count view <<<"$row"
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
      for i in $(seq 1 100); do [ "$(shown "$caption")" -ge "$count" ] && break; sleep 0.1; done
      [ "$(shown "$caption")" -ge "$count" ] || fail "fewer than $count windows $caption"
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
    if [ "$view" = kept ]; then
      # The symbols were changed to circles before the question.
      grep -qx 'DOTS: WHITE' WORLD || fail "the view was written though nobody chose to save it: $(grep '^DOTS' WORLD)"
      grep -q "the program ended while it asked" Debug.txt || fail "no line says why the view was not saved"
      cmp -s JAPAN "$data/JAPAN" || fail "the view chosen to be replaced was written"
    fi
    echo "$case ($wm_name): ended $(echo "$end - $start" | bc) s after SIGTERM, settings written"
    cd "$work"
  done
  stop_openbox
done
grep -E "Gtk-CRITICAL" "$work/stderr.txt" && { case=all; fail "the toolkit complained"; }
echo "SIGTERM ended every kind of modal run at once"
