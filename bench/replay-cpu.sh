#!/usr/bin/env bash
# The share of one core Quorview uses while it replays WORLD at 1 year per
# second on a 1920 x 1080 Xvfb screen, and apart from it the X server's share
# (everything the program shows costs the server work too), with the
# program's peak resident memory. A copy of the bundled data whose INIT
# TIMEOUT runs out after 1 s, a warm-up, then both processes' CPU time over
# the measured span (user + system, from /proc). Run by hand, never in CI.
# With SPHERE=1 the run writes SCIENCE ON A SPHERE frames too.
# Usage: [SPHERE=1] bench/replay-cpu.sh [BUILD_DIR] [SECONDS] [WARM-UP SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
span=${2:-30}
warmup=${3:-10}
quorview=$build/app/Quorview
[ -x "$quorview" ] || { echo "no $quorview: build the Quorview target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xpid=
qpid=
cleanup() {
    [ -n "$qpid" ] && kill "$qpid" 2>/dev/null || true
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$root/data" "$work/data"
sed -i 's/^INIT TIMEOUT:.*/INIT TIMEOUT: 1/' "$work/data/QUORVEL.INI"
if [ "${SPHERE:-0}" = 1 ]; then
    sed -i 's/^SCIENCE ON A SPHERE:.*/SCIENCE ON A SPHERE: YES/' "$work/data/QUORVEL.INI"
    mkdir -p "$work/data/sos"
fi
export XDG_CONFIG_HOME="$work/config"

# Our own server, so that its process is the one measured.
display=
for n in $(seq 90 190); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

cd "$work/data"
DISPLAY=":$display" KESTRUNE_EXIT_AFTER_MS=$(( (span + warmup + 3) * 1000 )) "$quorview" >/dev/null 2>&1 &
qpid=$!
sleep "$warmup"  # start-up, the time-out, the first rendering and the replay's start
kill -0 "$qpid" 2>/dev/null || { echo "Quorview did not start" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
q0=$(cpu "$qpid"); x0=$(cpu "$xpid"); t0=$(date +%s.%N)
sleep "$span"
q1=$(cpu "$qpid"); x1=$(cpu "$xpid"); t1=$(date +%s.%N)
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$qpid/status")
share() { echo "scale=2; 100 * ($2 - $1) / $ticks / ($t1 - $t0)" | bc; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Quorview CPU while replaying: $(share "$q0" "$q1") % of a core over ${span} s"
echo "X server CPU meanwhile:       $(share "$x0" "$x1") % of a core"
echo "Quorview peak RSS:            $(( peak / 1024 )) MiB"
if [ "${SPHERE:-0}" = 1 ]; then
    echo "sphere frames written:         $(find "$work/data/sos" -name 'se*.png' | wc -l)"
fi
