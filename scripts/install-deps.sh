#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; with --run, only
# what the programs need to build and run. Safe to run again: only what is
# missing is installed.
set -euo pipefail

# What the programs need to build and run (scripts/run.sh installs only these).
run_packages=(
  build-essential cmake ninja-build pkg-config
  libcurl4-openssl-dev ca-certificates
  libpng-dev libpng++-dev zlib1g-dev libjpeg62-turbo-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  libwxgtk3.2-dev libcairo2-dev  # cairo: the wx backend hands its back buffers to it
  libgtk-3-dev  # the file chooser is driven through GTK itself
  libsdl2-dev libfluidsynth-dev timgm6mb-soundfont  # sound: audio output, MIDI synthesis, a small GM sound font
  xdg-utils x11-xserver-utils  # xdg-open: files in the text editor; xdg-screensaver needs xset
  ferret-datasets  # the world elevation grid (etopo5.cdf) of the relief views
)
# What the tests, the benchmarks and the fuzzing need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 openssl  # the HTTP tests' local server and its throw-away certificate
  xvfb xauth  # the tests that drive the real programs
  xdotool  # the Xvfb test that drives the menus and the file dialog
  openbox  # a window manager for the Xvfb tests of placement and the close box
  locales  # the de_DE source of the comma-locale test run
  clang libclang-rt-14-dev  # scripts/fuzz.sh: libFuzzer and the sanitizers
  desktop-file-utils  # desktop-file-validate checks the desktop entries
  espeak-ng sox  # tools/sounds.py: the spoken alert announcements of data/; the tests check them with soxi
  pngcheck  # the tests check the sphere's frames with it
  imagemagick  # import: the Xvfb test of the manual over a dialog compares a window's pixels
)

packages=("${run_packages[@]}")
if [ "${1:-}" != "--run" ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
