#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each in a
# process of its own, from the committed seed corpora.
#
#   scripts/fuzz.sh [--time SECONDS | --runs COUNT] [--seed N] [TARGET ...]
#
# --time runs each target for that long (default 60 s), --runs for a fixed
# number of executions (the smoke run of scripts/test.sh). --seed N (a
# positive number) makes a run from an empty working corpus try the same
# inputs every time, as the smoke run does; without it every run draws a seed
# of its own and finds new ground. Targets default to all of them. New
# inputs go to a working corpus in the build folder, never into the committed
# seeds; a crash, leak, time-out or out-of-memory input lands in
# <build>/fuzz-runs/<target>/findings/ (NUBIVENT_FUZZ_RUNS moves the folder)
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=60)
seed=()
fixed=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --seed)
      [[ $2 =~ ^[1-9][0-9]*$ ]] || { echo "--seed wants a positive number" >&2; exit 2; }
      # Besides the seed, libFuzzer reads its working corpus again every
      # second, which runs what it finds there at a moment the clock picks,
      # and files the comparisons it has seen under the addresses of the code
      # that made them, which move with where the system loads the program.
      seed=(-seed="$2" -reload=0)
      if setarch -R true 2>/dev/null; then
        fixed=(setarch -R)
      fi
      shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    --*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_tga fuzz_bmp fuzz_jpeg fuzz_extensions fuzz_program_lines)

bash scripts/deps.sh fuzz
build=${NUBIVENT_FUZZ_BUILD:-build-fuzz}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]}"

runs=${NUBIVENT_FUZZ_RUNS:-$build/fuzz-runs}
pids=()
for target in "${targets[@]}"; do
  dir="$runs/$target"
  mkdir -p "$dir/corpus" "$dir/findings"
  # -timeout: one input that takes seconds is a finding, not patience.
  "${fixed[@]}" "$build/fuzz/$target" "${limit[@]}" "${seed[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" "fuzz/corpus/$target" \
    >"$dir/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  dir="$runs/$target"
  wait "${pids[$i]}" || status=1
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n1)
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$dir/log" | tail -n1)
  findings=$(find "$dir/findings" -type f | wc -l)
  printf '%-20s %12s executions in %5s s, %s findings\n' \
    "$target" "${executions:-?}" "${seconds:-?}" "$findings"
  if [ "$findings" -gt 0 ]; then
    status=1
    find "$dir/findings" -type f -printf '  %p\n'
    grep -m3 -E 'ERROR|broken promise' "$dir/log" | sed 's/^/  /' || true
  fi
done
exit "$status"
