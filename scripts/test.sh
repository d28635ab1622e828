#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# all test tiers; the windowed ones run in graphical sessions of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
bash scripts/deps.sh test

# Every C and C++ file keeps the layout .clang-format gives; a file that does not
# is named here, before anything is built. The layout is applied with
#   git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror
else
  find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
fi
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# Windowed cases start a session of their own (tests/hosts/qt/isolated-display.sh).
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

# --- Driver stage --------------------------------------------------------------
# The gl tier, the whole-frame cases and --validate again on Mesa's two other
# software drivers: softpipe, and zink drawing through Vulkan on lavapipe
# (mesa-vulkan-drivers). The whole-frame cases compare with the reference
# images within the tolerance measured across the three, so a driver that
# draws the clouds wrongly fails; a case skips only where its driver lacks
# what it needs, and says which limit that is.
for driver in softpipe zink; do
  case $driver in
    softpipe) drawWith=(GALLIUM_DRIVER=softpipe) ;;
    zink) drawWith=(GALLIUM_DRIVER=zink LIBGL_ALWAYS_SOFTWARE=1) ;;
  esac
  env "${drawWith[@]}" ctest --test-dir build --output-on-failure -j "$jobs" -L '^gl$' |
    tee "build/ctest-$driver-gl.log"
  env "${drawWith[@]}" ctest --test-dir build --output-on-failure -j "$jobs" \
    -R '^(WholeFrameTest|Frames/WholeFrameCase|CommandLine\.Validate)' | tee "build/ctest-$driver.log"
done

# --- Sanitizer stage -----------------------------------------------------------
# The unit and gl tiers again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the test that made it.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target headless_tiers nubivent
# Mesa unloads its driver when the last display goes, before the leak check,
# which then sees the driver's static state as lost and cannot name it. Kept
# loaded from the start (the sanitizer's runtime must come first), the driver
# leaks nothing but what tests/lsan.supp names.
asan=$(gcc -print-file-name=libasan.so)
driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
suppressions="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
LD_PRELOAD="$asan $driver" LSAN_OPTIONS="$suppressions" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE gui -E '_NOT_BUILT$' |
  tee build-asan/ctest.log

# The real program under the same sanitizers: the window tier's cases that
# run the program (the start-up failure table, the command line and the
# executable's other cases) against the sanitizer build, leak checking on.
# Qt's X11 plugins are kept loaded like the driver, so that what they leave
# behind has a name. Each session runs a session bus of its own, as a desktop
# does: without one the toolkit forks dbus-launch from a thread of its own
# while other threads allocate, and the child, which allocates before it runs
# dbus-launch, can hang on the sanitizer's allocator lock, which this
# compiler's sanitizer does not release in a forked child as glibc's malloc
# does. The stages before run the program without a bus.
plugins="/usr/lib/$(gcc -print-multiarch)/qt6/plugins"
preload="$asan $driver $plugins/platforms/libqxcb.so"
preload+=" $plugins/xcbglintegrations/libqxcb-glx-integration.so"
preload+=" $plugins/platforminputcontexts/libcomposeplatforminputcontextplugin.so"
NUBIVENT_TEST_EXECUTABLE="$PWD/build-asan/nubivent" NUBIVENT_TEST_PRELOAD="$preload" \
  LSAN_OPTIONS="$suppressions" NUBIVENT_TEST_BUS=1 \
  ctest --test-dir build --output-on-failure -j "$jobs" \
    -R '^(StartUp/FailurePathProgram|Executable|CommandLine)\.' | tee build-asan/ctest-program.log

# --- Fuzz smoke ----------------------------------------------------------------
# A fixed number of executions of every fuzz target from its seeds, from a
# fixed random seed and an empty working corpus, so that every run tries the
# same inputs and passes or fails alike; long runs, each drawing a seed of its
# own, are made by hand with scripts/fuzz.sh.
rm -rf build-fuzz/fuzz-smoke
NUBIVENT_FUZZ_RUNS=build-fuzz/fuzz-smoke bash scripts/fuzz.sh --runs 200000 --seed 1

# --- Windows stage -------------------------------------------------------------
# The program and its tests cross-built for Windows with MinGW-w64 (the
# libraries it needs built once from Debian's sources and kept), then run
# under wine on an X server of their own: the unit and gl tiers, the real
# program against the Linux program's first frame, and its installer.
bash scripts/windows.sh
NUBIVENT_LINUX_PROGRAM=$PWD/build/nubivent bash scripts/windows.sh test

# One closing line for every suite; any failure has ended the script before.
passed=$(cat build/ctest.log build/ctest-{softpipe,zink}{-gl,}.log build-asan/ctest.log \
  build-asan/ctest-program.log build-windows/ctest.log |
  sed -n 's/^[0-9]*% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' |
  awk '{ total += $1 } END { print total + 0 }')
echo "tests: $passed passed, 0 failed"
