#!/usr/bin/env bash
# Draws the bundled WORLD map with the earthquakes it shows to a PNG twice: with
# GMT and with our own world_png, each run a few times in one go, and prints
# both pictures' sizes, what each drew, the median wall times and their
# ratio. Run by hand, never in CI.
# Needs the Debian packages gmt, gmt-gshhg-low and ghostscript (GMT makes its PNG
# through it), and a Release build:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel --target world_png
# Usage: bench/vs-gmt.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
runs=${2:-7}
tool=$build/bench/world_png
[ -x "$tool" ] || { echo "no $tool: build the world_png target first" >&2; exit 1; }
command -v gmt >/dev/null || { echo "gmt is not installed (apt-get install gmt gmt-gshhg-low)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Both draw the same picture: 1920 x 1080 pixels, the map area where the pane
# puts it and of its size, the coasts, the country borders, the plate
# boundaries, a graticule every 30 degrees with annotated edges, and exactly
# the earthquakes the view draws (its cut-off and bounds), as world_png lists
# them. The plate boundaries come from our own dump of them (lat lon per line,
# segments separated by empty lines). Our picture also holds the view's
# labels, title and scale box, which GMT is not asked for.
"$tool" "$root/data" warmup.png quakes.txt > ours.out
area=$(sed -n 's/^picture \([0-9]*\) x \([0-9]*\), map area at \([0-9-]*\) \([0-9-]*\), \([0-9]*\) x \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' ours.out)
[ -n "$area" ] || { echo "world_png gave no map area" >&2; exit 1; }
read -r pw ph mx my mw mh <<< "$area"
awk 'NF == 0 { print ">"; next } { print $2, $1 }' plates.txt > plates.gmt
gmt makecpt -Cseis -T0/700/70 > depth.cpt 2>/dev/null
inch() { echo "scale=6; $1 / 96" | bc; }
canvas="0/$(inch $((pw - 1)))/0/$(inch "$ph")"
xoff=$(inch "$mx")
yoff=$(inch $(( ph - my - mh )))
width=$(inch "$mw")

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

gmt_once() {
    gmt begin gmtworld png E96 >/dev/null 2>&1
    gmt set MAP_ORIGIN_X 0i MAP_ORIGIN_Y 0i
    # The whole canvas, so that cropping leaves the picture at our size (its
    # bounding box rounds up by a pixel).
    printf '0 0\n%s 0\n%s %s\n0 %s\n' "$(inch $((pw - 1)))" "$(inch $((pw - 1)))" "$(inch "$ph")" "$(inch "$ph")" |
        gmt plot -R"$canvas" -Jx1i -Gblack
    gmt coast -R-180/180/-70/75 -JM"${width}i" -X"${xoff}i" -Y"${yoff}i" -Gblack -Sblack -W0.5p,white -N1/0.5p,white \
        -Dl -A1000 -Bxa30g30 -Bya30g30 --MAP_FRAME_TYPE=plain --FONT_ANNOT_PRIMARY=7p
    gmt plot plates.gmt -W1p,red
    gmt plot quakes.txt -Ss0.0104i -Cdepth.cpt -i0,1,2  # one pixel each, as the replay leaves them
    gmt end
}
ours_once() { "$tool" "$root/data" ours.png >/dev/null; }

for _ in $(seq "$runs"); do
    a=$(now); gmt_once; b=$(now); echo "$b - $a" | bc >> gmt.times
    a=$(now); ours_once; b=$(now); echo "$b - $a" | bc >> ours.times
done
g=$(median < gmt.times)
o=$(median < ours.times)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "pictures: GMT $(png_size gmtworld.png), Kestrune $(png_size ours.png); map area ${mw} x ${mh} at ${mx} ${my}"
echo "quakes: GMT $(wc -l < quakes.txt), Kestrune $(sed -n 's/ earthquakes drawn$//p' ours.out) (of $(( $(stat -c %s "$root/data/WORLD.HY4") / 24 )) in the catalogue)"
echo "plate boundary segments: GMT $(grep -c '^>' plates.gmt || true) + 1, Kestrune the same file"
printf 'GMT median      %.3f s over %d runs\n' "$g" "$runs"
printf 'Kestrune median %.3f s over %d runs\n' "$o" "$runs"
printf 'ratio           %.1fx\n' "$(echo "$g / $o" | bc -l)"
