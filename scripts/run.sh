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
xvfb-run -a -s "$XVFB_SCREEN" bash -c '
  build-release/nubivent &
  pid=$!
  sleep 6
  xdotool search --sync --onlyvisible --name "Nubivent Demo" >/dev/null
  import -window root "$1"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' _ "$shot"
echo "Screenshot saved to $shot"
