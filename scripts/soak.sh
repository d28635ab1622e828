#!/usr/bin/env bash
# Soak: the real program draws FRAMES frames (default 100,000) on an X server
# of its own; its resident memory is reported at frame 1,000 and at the last
# frame, then Escape ends it and its exit status must be 0.
#
#   scripts/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

frames=${1:-100000}
first=1000
[ "$frames" -gt "$first" ] || { echo "FRAMES must be above $first" >&2; exit 2; }
build=${NUBIVENT_HARD_BUILD:-build-hard}
cmake -G Ninja -S . -B "$build" -DNUBIVENT_WERROR=ON >/dev/null
cmake --build "$build" --target nubivent
cc -O2 -Wall -Wextra -shared -fPIC -o "$build/frame-probe.so" scripts/frame-probe.c -ldl

report=$(mktemp)
trap 'rm -f "$report"' EXIT
export NUBIVENT_PROBE_REPORT="$report" NUBIVENT_PROBE_FRAMES="$first $frames"
started=$(date +%s)
tests/gui/isolated-display.sh bash -c '
  set -u
  LD_PRELOAD="$2" "$1" &
  program=$!
  until grep -q "^frames $3 " "$NUBIVENT_PROBE_REPORT"; do
    kill -0 "$program" 2>/dev/null || { wait "$program"; echo "the program ended early: status $?" >&2; exit 1; }
    sleep 1
  done
  window=$(xdotool search --sync --onlyvisible --name "^ Nubivent Demo$" | head -n1)
  xdotool windowfocus --sync "$window" key Escape
  wait "$program"
  status=$?
  [ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
' _ "$build/nubivent" "$PWD/$build/frame-probe.so" "$frames"
seconds=$(( $(date +%s) - started ))

read -r _ _ _ rssFirst < <(grep "^frames $first " "$report")
read -r _ _ _ rssLast < <(grep "^frames $frames " "$report")
echo "resident memory at frame $first: $rssFirst KiB"
echo "resident memory at frame $frames: $rssLast KiB ($(( rssLast - rssFirst )) KiB more)"
echo "$frames frames in $seconds s, exit status 0"
