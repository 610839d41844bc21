#!/usr/bin/env bash
# Ending a stalled update: Quorview, under a virtual X server, runs an update
# against a local server that accepts the connection and never answers. Each
# way of ending it must act at once, long before the request's own limit:
#   exit    File > Exit: the program ends, the catalogue whole
#   close   the window manager's close box (openbox, Alt+F4): the same
#   cancel  the Update window's Cancel: the update ends, the program runs on
# for the update from the event service (Options > Update Hypocenters) and the
# scheduled one from the update server.
# Usage: update_window_exit_xvfb.sh XVFB_RUN QUORVIEW DATA_DIR
set -Eeuo pipefail

if [ "${1:-}" != "--inside" ]; then
  xvfb_run=$1 quorview=$(realpath "$2") data=$(realpath "$3")
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  command -v openbox >/dev/null || { echo "openbox is missing (scripts/install-deps.sh installs it)"; exit 1; }
  work=$(mktemp -d)
  server_pid=
  cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
  }
  trap cleanup EXIT
  # The server that takes every connection and says nothing; 127.0.0.1 only.
  cat > "$work/silent.py" <<'PY'
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print("PORT", s.getsockname()[1], flush=True)
held = []
deadline = time.time() + 600
s.settimeout(1)
while time.time() < deadline:
    try:
        c, _ = s.accept()
    except socket.timeout:
        continue
    held.append(c)
    with open(sys.argv[1], "a") as f:
        f.write("accepted\n")
PY
  python3 "$work/silent.py" "$work/accepted.txt" > "$work/port.txt" &
  server_pid=$!
  for _ in $(seq 100); do grep -q '^PORT' "$work/port.txt" 2>/dev/null && break; sleep 0.1; done
  port=$(awk '/^PORT/ {print $2}' "$work/port.txt")
  [ -n "$port" ] || { echo "the silent server did not start"; exit 1; }
  for attempt in 1 2; do
    status=0
    timeout 400 "$xvfb_run" -a -s "-screen 0 1280x720x24" bash "$0" --inside "$quorview" "$work" "$data" "$port" \
      2>"$work/xvfb.txt" || status=$?
    grep -q "Xvfb failed to start" "$work/xvfb.txt" || break
  done
  grep -v -i "dconf\|openbox-message" "$work/xvfb.txt" >&2 || true
  [ "$status" -eq 0 ] || { echo "the run ended with status $status"; exit 1; }
  exit 0
fi

quorview=$2 work=$3 data=$4 port=$5
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
export XDG_CONFIG_HOME="$work/config"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1  # no session bus under the virtual server
export KESTRUNE_EVENT_SERVICE="http://127.0.0.1:$port/"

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
# Seconds since a time taken with date +%s.%N.
since() { echo "$(date +%s.%N) - $1" | bc; }

OPTIONS_X=272  # the bar's Options item, measured at this screen size with the bundled fonts

start_web_update() {
  local bar_y=$1 try i
  for try in $(seq 1 12); do
    xdotool mousemove "$OPTIONS_X" "$bar_y" click 1
    for i in $(seq 1 50); do [ "$(visible)" -ge 2 ] && break 2; sleep 0.1; done
  done
  # Update Hypocenters is the sixth item and has no mnemonic.
  for i in 1 2 3 4 5 6; do xdotool key Down; sleep 0.1; done
  xdotool key Return
}

cases=(
  "web|exit" "web|close" "web|cancel"
  "server|exit" "server|cancel"
)
for row in "${cases[@]}"; do
  IFS='|' read -r service ending <<<"$row"
  case="$service update, $ending"
  rm -rf "$work/run" "$work/config" "$work/accepted.txt"
  cp -r "$data" "$work/run"
  cd "$work/run"
  sed -i -e "s/^DEBUG:.*/DEBUG: YES/" QUORVEL.INI
  if [ "$service" = server ]; then
    # Due at the first housekeeping tick of a view: the bundled hour and minute are 0:00.
    sed -i -e "s/^UPDATE SERVER:.*/UPDATE SERVER: 127.0.0.1/" -e "s/^UPDATE PORT:.*/UPDATE PORT: $port/" \
      -e "s/^SCHEDULE UPDATES:.*/SCHEDULE UPDATES: YES/" QUORVEL.INI
  fi
  before=$(md5sum WORLD.HY4)
  wm=
  bar_y=13
  if [ "$ending" = close ]; then
    openbox >/dev/null 2>&1 &
    wm=$!
    bar_y=31  # below the title bar
    sleep 1
  fi
  "$quorview" 2>>"$work/stderr.txt" &
  pid=$!
  wait_for "the WORLD view" --name '^Kestrune - .*/WORLD$'
  [ "$service" = web ] && { sleep 1; start_web_update "$bar_y"; }
  for i in $(seq 1 300); do [ -s "$work/accepted.txt" ] && break; sleep 0.1; done
  [ -s "$work/accepted.txt" ] || fail "no update connected"
  wait_for "the Update window" --onlyvisible --name '^Update$'
  sleep 1  # inside the wait for the server's first reply
  frame=$(xdotool search --name '^Kestrune - .*/WORLD$' | head -1)
  start=$(date +%s.%N)
  case "$ending" in
    exit)
      for i in $(seq 1 50); do
        xdotool mousemove 10 "$bar_y" click 1
        sleep 0.3
        [ "$(visible)" -ge 3 ] && break
      done
      xdotool key x
      ;;
    close)
      xdotool windowactivate --sync "$frame" 2>/dev/null || true
      xdotool key alt+F4
      ;;
    cancel)
      update=$(xdotool search --onlyvisible --name '^Update$' | head -1)
      eval "$(xdotool getwindowgeometry --shell "$update")"
      # The Cancel button at the bottom right of the window.
      xdotool mousemove $((X + WIDTH - 54)) $((Y + HEIGHT - 18)) click 1
      ;;
  esac
  if [ "$ending" = cancel ]; then
    for i in $(seq 1 50); do grep -q "Update cancelled" Debug.txt 2>/dev/null && break; sleep 0.1; done
    grep -q "Update cancelled" Debug.txt || fail "Cancel did not end the update within 5 s"
    seconds=$(since "$start")
    kill -0 "$pid" 2>/dev/null || fail "Cancel ended the program"
    kill -TERM "$pid"
  fi
  for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "Quorview still ran 10 s after the $ending"
  [ "$ending" = cancel ] || seconds=$(since "$start")
  status=0
  wait "$pid" || status=$?
  [ -n "$wm" ] && { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
  [ "$status" -eq 0 ] || fail "Quorview ended with status $status"
  # Generous for a loaded machine, and far below the request's 30-s wait.
  [ "$(echo "$seconds > 5" | bc)" -eq 0 ] || fail "it took $seconds s"
  grep -q "Update cancelled" Debug.txt || fail "the update was not cancelled"
  grep -q "Return from application" Debug.txt || fail "the program did not end through its exit"
  [ "$(md5sum WORLD.HY4)" = "$before" ] && [ ! -e temptemp.hy4 ] || fail "the catalogue changed"
  echo "$case: acted after $seconds s, the catalogue whole"
  cd "$work"
done
echo "every way of ending a stalled update acted at once"
