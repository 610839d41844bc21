# Shared by the Xvfb scripts that drive Quorview with xdotool: sourced, never run.
# The script's own name is $0; it is run again inside the virtual server with
# --inside QUORVIEW WORK DATA.

# Outside: checks the tools, runs the script inside a fresh virtual server
# (once more when another test took the display number at the same moment),
# once for each screen size given (1920x1080 when none; inside, $XVFB_SCREEN
# names it) and exits with its verdict.
# Usage: xvfb_run_inside XVFB_RUN QUORVIEW DATA_DIR LIMIT_S [WIDTHxHEIGHT...]
xvfb_run_inside() {
  local xvfb_run=$1 quorview data limit=$4 status attempt tool size
  quorview=$(realpath "$2") data=$(realpath "$3")
  shift 4
  for tool in xdotool openbox; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  done
  xvfb_work=$(mktemp -d)
  trap 'rm -rf "$xvfb_work"' EXIT
  for size in "${@:-1920x1080}"; do
    rm -rf "${xvfb_work:?}"/*
    for attempt in 1 2; do
      status=0
      XVFB_SCREEN=$size timeout "$limit" "$xvfb_run" -a -s "-screen 0 ${size}x24" \
        bash "$0" --inside "$quorview" "$xvfb_work" "$data" 2>"$xvfb_work/xvfb.txt" || status=$?
      grep -v -i "dconf\|openbox-message" "$xvfb_work/xvfb.txt" >&2 || true
      grep -q "Xvfb failed to start" "$xvfb_work/xvfb.txt" || break
    done
    [ "$status" -eq 0 ] || { echo "the run at $size ended with status $status"; exit 1; }
  done
  exit 0
}

# Inside: what a run needs. Each script defines fail; $pid is the program.
xvfb_inside_environment() {
  export XDG_CONFIG_HOME="$1/config"
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1  # no session bus under the virtual server
}

# Waits for a window that xdotool search finds with the given arguments.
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

# Whether window A stands above window B (ids as xdotool gives them): the
# window manager's stacking list under one, else the root's children.
# Asked again when a window went while the server was listing them.
stands_above() {
  local order a b try
  for try in 1 2 3; do
    if [ -n "${wm:-}" ]; then
      order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //' | tr -d ' ' | tr ',' '\n' | tac)
    else
      order=$(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}') || { sleep 0.2; continue; }
    fi
    order=$(printf '%s\n' "$order" | while read -r id; do printf '%d\n' "$id"; done)
    a=$(printf '%s\n' "$order" | grep -nx "$1" | cut -d: -f1)
    b=$(printf '%s\n' "$order" | grep -nx "$2" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && { [ "$a" -lt "$b" ]; return; }
    sleep 0.2
  done
  return 1
}

# How many visible windows the program shows; how many carry a caption.
visible() { xdotool search --onlyvisible --class Quorview 2>/dev/null | wc -l; }
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# Bar item at x (the bar at $BAR_Y), then one key of its popup.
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

# A window manager for the rest of the run: sets $wm and $BAR_Y (below its title bar).
start_openbox() {
  openbox >/dev/null 2>&1 &
  wm=$!
  BAR_Y=31
  sleep 1
}
stop_openbox() {
  if [ -n "${wm:-}" ]; then kill "$wm"; wait "$wm" 2>/dev/null || true; fi
  wm=
  BAR_Y=13
}
