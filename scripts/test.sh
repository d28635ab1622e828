#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# all test tiers; the windowed ones run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh
jobs=$(nproc)
cmake -G Ninja -S . -B build -DNUBIVENT_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
# Windowed cases start an X server of their own (tests/gui/isolated-display.sh).
ctest --test-dir build --output-on-failure -j "$jobs"
