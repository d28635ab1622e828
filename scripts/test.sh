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
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

# --- Sanitizer stage -----------------------------------------------------------
# The unit and gl tiers again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the test that made it.
cmake -G Ninja -S . -B build-asan -DNUBIVENT_WERROR=ON -DNUBIVENT_SANITIZE=ON >/dev/null
mapfile -t sanitized < <(cmake --build build-asan --target help |
  sed -n 's/^\(\(unit\|gl\)_[a-z]*\): phony$/\1/p' | grep -vx gl_fixture)
cmake --build build-asan -j "$jobs" --target "${sanitized[@]}"
# Mesa unloads its driver when the last display goes, before the leak check,
# which then sees the driver's static state as lost and cannot name it. Kept
# loaded from the start (the sanitizer's runtime must come first), the driver
# leaks nothing but what tests/lsan.supp names.
driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
LD_PRELOAD="$(gcc -print-file-name=libasan.so) $driver" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE gui -E '_NOT_BUILT$' |
  tee build-asan/ctest.log

# --- Fuzz smoke ----------------------------------------------------------------
# A fixed number of executions of every fuzz target from its seeds; long runs
# are made by hand with scripts/fuzz.sh.
rm -rf build-fuzz/fuzz-smoke
NUBIVENT_FUZZ_RUNS=build-fuzz/fuzz-smoke bash scripts/fuzz.sh --runs 200000

# One closing line for both suites; any failure has ended the script before.
passed=$(cat build/ctest.log build-asan/ctest.log |
  sed -n 's/^[0-9]*% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' |
  awk '{ total += $1 } END { print total + 0 }')
echo "tests: $passed passed, 0 failed"
