#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The whole suite again under the address and undefined-behaviour sanitizers.
scripts/sanitize.sh

# A short fuzzing pass over every reader: any crash, leak or sanitizer report
# fails. Its seed is fixed, so that a failure here is the code's, found again
# by the same command, not a draw of luck; longer runs by hand take new seeds.
FUZZ_SEED=1 scripts/fuzz.sh 20
