#!/usr/bin/env bash
# The manual opened by a dialog's Help button answers while that dialog stays
# open: its Contents button, its mouse wheel and its Close (the Close button
# without a window manager, the window manager's close under openbox), each
# with Event Sizes still up and then still answering.
# Usage: help_over_dialog_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail

source "$(dirname "$0")/xvfb_lib.sh"
if [ "${1:-}" != "--inside" ]; then
  command -v import >/dev/null || { echo "import (imagemagick) is missing"; exit 1; }
  xvfb_run_inside "$1" "$2" "$3" 240
fi

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
xvfb_inside_environment "$work"

fail() {
  echo "FAILED ($wm_name, ${manual:-}): $*"
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  exit 1
}
# Whether the window's pixels change within a few seconds of the given action.
changes() {
  local window=$1 i
  shift
  import -window "$window" "$work/before.png"
  "$@"
  for i in $(seq 1 30); do
    sleep 0.1
    import -window "$window" "$work/after.png"
    cmp -s "$work/before.png" "$work/after.png" || return 0
  done
  return 1
}

# Measured at this screen size with the bundled fonts: the Earthquakes and Help
# items of the bar; Help in Event Sizes, Contents and Close in the manual
# window (inside each window).
QUAKES_X=110 HELP_X=316 SIZES_HELP="309 383" CONTENTS="51 21" CLOSE="770 21"

# The manual is opened by the dialog, or was open before it (Help > Contents).
for row in "none|fresh" "none|open_before" "openbox|fresh" "openbox|open_before"; do
  IFS='|' read -r wm_name manual <<<"$row"
  stop_openbox
  [ "$wm_name" = openbox ] && start_openbox
  rm -rf "$work/run" "$work/config"
  cp -r "$data" "$work/run"
  cd "$work/run"
  "$quorview" 2>>"$work/stderr.txt" &
  pid=$!
  wait_for "the WORLD view" --name '^Kestrune - .*/WORLD$'
  sleep 1
  if [ "$manual" = open_before ]; then
    menu "$HELP_X" c
    wait_for "the manual" --onlyvisible --name '^Help$'
    sleep 0.5
  fi
  menu "$QUAKES_X" d
  wait_for "Event Sizes" --onlyvisible --name '^Event Sizes$'
  sizes=$(xdotool search --onlyvisible --name '^Event Sizes$' | head -1)
  sleep 0.5
  # shellcheck disable=SC2086
  xdotool mousemove --window "$sizes" $SIZES_HELP click 1
  wait_for "the manual" --onlyvisible --name '^Help$'
  help=$(xdotool search --onlyvisible --name '^Help$' | head -1)
  sleep 1
  # shellcheck disable=SC2086
  changes "$help" xdotool mousemove --window "$help" $CONTENTS click 1 || fail "Contents did not answer"
  sleep 0.5
  changes "$help" xdotool mousemove --window "$help" 400 400 click 5 click 5 click 5 click 5 ||
    fail "the page did not scroll"
  [ "$(shown '^Event Sizes$')" -eq 1 ] || fail "Event Sizes went"
  if [ -n "$wm" ]; then
    xdotool mousemove --window "$help" 400 400 click 1
    sleep 0.3
    xdotool key alt+F4
  else
    # shellcheck disable=SC2086
    xdotool mousemove --window "$help" $CLOSE click 1
  fi
  for i in $(seq 1 30); do [ "$(shown '^Help$')" -eq 0 ] && break; sleep 0.1; done
  [ "$(shown '^Help$')" -eq 0 ] || fail "the manual did not close"
  [ "$(shown '^Event Sizes$')" -eq 1 ] || fail "Event Sizes went with the manual"
  # The dialog still answers: Escape cancels it.
  xdotool mousemove --window "$sizes" 200 10 click 1
  xdotool key Escape
  for i in $(seq 1 30); do [ "$(shown '^Event Sizes$')" -eq 0 ] && break; sleep 0.1; done
  [ "$(shown '^Event Sizes$')" -eq 0 ] || fail "Event Sizes no longer answered"
  kill -TERM "$pid"
  wait "$pid" || fail "Quorview ended with status $?"
  pid=
  echo "$wm_name, $manual: the manual over Event Sizes took Contents, the wheel and its close"
  cd "$work"
  stop_openbox
done
grep -E "Gtk-CRITICAL" "$work/stderr.txt" && { wm_name=all; fail "the toolkit complained"; }
echo "The manual answered beside the dialog that opened it"
