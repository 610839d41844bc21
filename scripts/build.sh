#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors in CI): everything, or
# with --programs only Quorview, quorkeeper and the data tool.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
if [ "${1:-}" = "--programs" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_WERROR="$werror" \
        -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
  cmake --build build -j"$(nproc)" --target Quorview quorkeeper quordata
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_WERROR="$werror" \
        -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCH=ON >/dev/null
  cmake --build build -j"$(nproc)"
fi
