#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, then prints one table:
# figure, ours, reference, ratio, target. Every ratio compares two things
# measured in the same run; the frame and start-up figures run on an X server
# of their own (Xvfb), the rest needs no display.
#
#   scripts/bench.sh           the full run (the memory figure alone draws
#                              100,000 frames; about half an hour)
#   scripts/bench.sh --quick   fewer rounds and frames, for a first look
#
# NUBIVENT_BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh bench

build=${NUBIVENT_BENCH_BUILD:-build-bench}
quick=false
[ "${1:-}" = "--quick" ] && quick=true

cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNUBIVENT_BENCH=ON \
  -DNUBIVENT_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_all nubivent

# Rounds of the sky figures, rounds of the other frame figures, starts of each
# program, and the frame counts of the memory readings.
if $quick; then
  rounds=3 otherRounds=2 startRounds=3 marks=(--middle 5000 --late 10000)
  gbench=(--benchmark_repetitions=3)
else
  rounds=16 otherRounds=4 startRounds=9 marks=(--middle 10000 --late 100000) gbench=()
fi

log=$(mktemp)
images=$(mktemp -d)
trap 'rm -rf "$log" "$images"' EXIT
bin="$build/bench"

echo "== noise octaves"
"$bin/bench_noise" "${gbench[@]}" | tee -a "$log"
echo "== image readers"
"$bin/bench_readers" "${gbench[@]}" | tee -a "$log"

echo "== frame rate, start-up and memory (Xvfb)"
tests/gui/isolated-display.sh bash -c '
  set -euo pipefail
  bin=$1 rounds=$2 otherRounds=$3 startRounds=$4 images=$5
  shift 5
  "$bin/bench_frames" --rounds "$rounds" --model 0 --label sky --check "$images" --default-heap
  LP_NUM_THREADS=1 "$bin/bench_frames" --rounds "$otherRounds" --model 0 --label sky --reported
  "$bin/bench_frames" --rounds "$otherRounds" --model 2 --label torus --check "$images" --reported
  "$bin/bench_frames" --rounds "$otherRounds" --model 1 --label quad --check "$images" --reported
  "$bin/bench_startup" --rounds "$startRounds" "$@"
' _ "$bin" "$rounds" "$otherRounds" "$startRounds" "$images" "${marks[@]}" | tee -a "$log"

echo
echo "== summary (ratio = ours / reference; throughput ratios = reference time / ours)"
grep '^table|' "$log" | cut -d'|' -f2- | awk -F'|' '
  BEGIN { printf "%-66s %14s %14s %8s %10s %s\n", "figure", "ours", "reference", "ratio", "target", "" }
  { printf "%-66s %14s %14s %8s %10s %s\n", $1, $2, $3, $4, $5, $6 }'
grep '^image ' "$log" || true
