# Sourced by the Xvfb scripts.

# The outside run's start: xdotool is there, and $work (removed at the end)
# holds a copy of the data folder given.
xvfb_outside_begin() {
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/install-deps.sh installs it)"; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$1" "$work/data"
}

# Runs the script again under a virtual X server of 1920x1080 as
# "$0 --inside ARGS...", once more when the server failed to start (another
# test took the same display number at the same moment).
# Usage: xvfb_inside XVFB_RUN SECONDS WORK_DIR ARGS...; the status is the run's.
xvfb_inside() {
  local xvfb_run=$1 seconds=$2 work=$3 attempt status=0
  shift 3
  for attempt in 1 2; do
    status=0
    timeout "$seconds" "$xvfb_run" -a -s "-screen 0 1920x1080x24" bash "$0" --inside "$@" \
      2>"$work/xvfb.txt" || status=$?
    cat "$work/xvfb.txt" >&2
    grep -q "Xvfb failed to start" "$work/xvfb.txt" || break
  done
  return "$status"
}

# The inside run's start: a failure names its line, the copy of the data is
# the current folder, and no session bus is looked for (the virtual server has none).
xvfb_inside_begin() {
  trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
  cd "$1/data"
  export XDG_CONFIG_HOME="$1/config"
  export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
}

fail() { echo "FAILED: $*"; exit 1; }
