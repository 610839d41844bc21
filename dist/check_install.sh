#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks that every piece is where a
# packager expects it, and starts the installed Quorview through its launcher
# on a fresh working copy: it must come up and exit cleanly.
#   check_install.sh BUILD_DIR STAGE_DIR
set -euo pipefail
build=$1
stage=$2
rm -rf "$stage"
prefix="$stage/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quorview bin/quorkeeper libexec/kestrune/Quorview libexec/kestrune/quorkeeper \
         share/applications/Quorview.desktop share/applications/quorkeeper.desktop \
         share/icons/hicolor/64x64/apps/quorview.png share/kestrune/QUORVEL.INI share/kestrune/WORLD \
         share/kestrune/WORLD.VUS; do
  if [ ! -e "$prefix/$f" ]; then
    echo "not installed: $f" >&2
    exit 1
  fi
done
home="$stage/home"
status=0
KESTRUNE_HOME="$home" KESTRUNE_EXIT_AFTER_MS=2000 xvfb-run -a "$prefix/bin/quorview" >"$stage/launch.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  echo "the installed Quorview exited with $status:" >&2
  cat "$stage/launch.log" >&2
  exit 1
fi
# The working copy holds the data, and the program ran there.
for f in QUORVEL.INI WORLD CityLatLonPop.csv; do
  [ -e "$home/$f" ] || { echo "the launcher did not copy $f" >&2; exit 1; }
done
echo "installed and launched from $prefix"
