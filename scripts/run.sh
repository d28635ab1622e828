#!/usr/bin/env bash
# Installs what is missing to build and run the demo (not the test tools),
# builds the Release program and runs it. Without a display it runs under Xvfb
# for a few seconds and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh run
echo "Building the program in build-release"
cmake --preset release >/dev/null
cmake --build --preset release --target nubivent

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build-release/nubivent
fi

mkdir -p build
shot="build/screenshot.png"
echo "No display: running the demo under Xvfb for a few seconds and saving $shot"
# The program saves its own image area once the run is over.
xvfb-run -a -s "$XVFB_SCREEN" build-release/nubivent --seconds 5 --screenshot "$shot"
echo "Screenshot saved to $shot"
