#!/usr/bin/env bash
# Options > Save screen image in the real program under a virtual X server:
# the dialog opens in the folder the program runs in (in HOMEPATH's Desktop
# when HOMEPATH is set), and a name typed into its name field and Enter save
# the image there.
# Usage: save_screen_image_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail

if [ "${1:-}" != "--inside" ]; then
  xvfb_run=$1 quorview=$(realpath "$2") data=$(realpath "$3")
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for attempt in 1 2; do
    status=0
    timeout 200 "$xvfb_run" -a -s "-screen 0 1280x720x24" bash "$0" --inside "$quorview" "$work" "$data" \
      2>"$work/xvfb.txt" || status=$?
    grep -q "Xvfb failed to start" "$work/xvfb.txt" || break
  done
  grep -v -i "dconf" "$work/xvfb.txt" >&2 || true
  [ "$status" -eq 0 ] || { echo "the run ended with status $status"; exit 1; }
  exit 0
fi

quorview=$2 work=$3 data=$4
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
export XDG_CONFIG_HOME="$work/config"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1  # no session bus under the virtual server
# A desktop in HOME must not draw the dialog there.
export HOME="$work/home"
mkdir -p "$HOME/Desktop" "$work/profile/Desktop"

fail() { echo "FAILED ($case): $*"; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; exit 1; }
visible() { xdotool search --onlyvisible --class Quorview 2>/dev/null | wc -l; }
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

OPTIONS_X=272 BAR_Y=13  # the bar's Options item, measured at this screen size with the bundled fonts

# Each case: HOMEPATH (- for unset), and the folder the image must land in.
cases=(
  "-|$work/run"
  "$work/profile|$work/profile/Desktop"
)
for row in "${cases[@]}"; do
  IFS='|' read -r homepath folder <<<"$row"
  case="HOMEPATH $homepath"
  if [ "$homepath" = - ]; then unset HOMEPATH; else export HOMEPATH="$homepath"; fi
  rm -rf "$work/run" "$work/config"
  rm -f "$HOME/Desktop/"* "$work/profile/Desktop/"*
  cp -r "$data" "$work/run"
  cd "$work/run"
  "$quorview" 2>>"$work/stderr.txt" &
  pid=$!
  wait_for "the WORLD view" --name '^Kestrune - .*/WORLD$'
  sleep 1
  for try in $(seq 1 12); do
    xdotool mousemove "$OPTIONS_X" "$BAR_Y" click 1
    for i in $(seq 1 50); do [ "$(visible)" -ge 2 ] && break 2; sleep 0.1; done
  done
  xdotool key Down Down Return  # Save screen image, the second item
  wait_for "the save dialog" --onlyvisible --name '^Save As$'
  sleep 0.5
  xdotool type --delay 30 shot
  sleep 0.3
  xdotool key Return
  for i in $(seq 1 100); do [ -s "$folder/shot.jpg" ] && break; sleep 0.1; done
  [ -s "$folder/shot.jpg" ] || fail "Enter saved no shot.jpg in $folder: $(find "$work" -name 'shot*')"
  [ "$(find "$work" -name 'shot*' | wc -l)" -eq 1 ] || fail "more than one image: $(find "$work" -name 'shot*')"
  kill -TERM "$pid"
  wait "$pid" || fail "Quorview ended with status $?"
  echo "$case: the image went to $folder"
  cd "$work"
done
echo "Save screen image opened where it should and Enter saved"
