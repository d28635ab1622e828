#!/usr/bin/env bash
# Soak: the real program draws FRAMES frames (default 100,000) on an X server
# of its own; its resident memory is reported at frame 1,000 and at the last
# frame, then Escape ends it and its exit status must be 0.
#
#   scripts/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/frames.sh
bash scripts/deps.sh soak

frames=${1:-100000}
first=1000
[ "$frames" -gt "$first" ] || { echo "FRAMES must be above $first" >&2; exit 2; }
build_program_and_probe

report=$(mktemp)
trap 'rm -f "$report"' EXIT
export NUBIVENT_PROBE_REPORT="$report" NUBIVENT_PROBE_FRAMES="$first $frames"
started=$(date +%s)
run_to_frame "$frames" 1
seconds=$(( $(date +%s) - started ))

read -r _ _ _ rssFirst < <(grep "^frames $first " "$report")
read -r _ _ _ rssLast < <(grep "^frames $frames " "$report")
echo "resident memory at frame $first: $rssFirst KiB"
echo "resident memory at frame $frames: $rssLast KiB ($(( rssLast - rssFirst )) KiB more)"
echo "$frames frames in $seconds s, exit status 0"
