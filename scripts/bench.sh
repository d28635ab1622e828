#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, then prints two tables.
#
# The first: figure, ours, reference, ratio, target. Every ratio compares two
# things measured in the same run, taking turns. Frame rates are those of the
# real form (Qt, its window, its idle handler, the renderer) against bare
# loops with no toolkit that host the same renderer and draw the same frame,
# at client sizes 800x680, 1920x1080 and 3840x2160 (scale 1, so logical and
# device pixels agree), each size after an image check (frozen clock; what
# the display shows of every loop's window, read back from the X server or
# weston, must be its frame, strip included, and the bare loops, drawing the
# form's strip, the form's frame: no pixel may differ). The target, >= 0.97,
# is against the bare window of the rows above the panels, which presents the
# least any host can; against the bare window of the whole client it is
# reported. Then
# the resident size after 100,000 frames against after 10,000 and 512 KiB of
# page noise (<= 1.00, with the warm-up from 1,000 frames, the heap in use and
# the bare loop's own readings beside it), start-up against an empty Qt GL
# window on X11 and on Wayland (<= 1.3 with a session bus running, as a
# desktop login gives one; without one, reported), the noise and the image
# readers. A
# frame rate ratio is ours over the reference: 0.97
# means 97 of our frames to the reference's 100.
#
# The second: where a frame's time goes at each size (the clear and camera,
# the clouds, the heads-up text, the panels' strip, the swap), measured two
# ways. Timed: the form and the bare whole-client loop each finish every part
# with glFinish before the next begins, and the form's time in the toolkit
# between frames is shown too; llvmpipe then shades each part on its own
# instead of a whole frame at once, so the parts add up to more than a
# free-running frame, which is printed beside them. Left out: the bare loop
# free-running, whole and without each part in turn (without the swap: the
# frame finished, not presented), taking turns; a part's cost is the frame
# time it adds, which is what leaving it out of the program would gain.
#
# Last: the form under Wayland (weston's headless backend) against a bare
# Wayland EGL loop of the whole client (>= 0.97). weston draws no title bars,
# so the form draws its own there, and its image is a window of its own that
# the frames go straight into. Beside it, reported: the form as one window
# under the toolkit's decoration, which the toolkit draws through an extra
# framebuffer and a copy a frame (what the form was before it drew its own
# bar), and as one window with no decoration at all, the floor of any window
# of the toolkit's.
#
#   scripts/bench.sh           the full run, about half an hour: some 17
#                              minutes in the sky's frame rounds at three
#                              sizes, most of the rest in the memory figure's
#                              two runs of 100,000 frames
#   scripts/bench.sh --quick   fewer rounds and frames, for a first look
#                              (about 7 minutes)
#
# Then, where the Windows build's libraries are there (scripts/windows.sh has
# run) or when asked: the Windows program under wine (an X server and a wine
# prefix of their own) against a bare Win32 loop that hosts the same
# renderer, at 800x680 and 1920x1080, after the same kind of image check
# (nubivent.exe's own screenshot with the clock stopped, the bare loop's
# frame and what the display shows of each: no pixel may differ), and the
# Windows form's start-up to its first frame beside the Linux form's on the
# same X server. The Windows programs are cross-built in Release into
# build-windows-bench.
#
#   --windows        the Windows rows too, building the libraries first if
#                    they are not there (a minute, once)
#   --no-windows     without the Windows rows
#   --windows-only   the Windows rows alone (about 10 minutes; 3 with --quick)
#
# NUBIVENT_BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
build=${NUBIVENT_BENCH_BUILD:-build-bench}
windowsBuild=build-windows-bench
quick=false
windows=auto
linux=true
for option in "$@"; do
  case "$option" in
    --quick) quick=true ;;
    --windows) windows=yes ;;
    --no-windows) windows=no ;;
    --windows-only) windows=yes linux=false ;;
    *) echo "bench.sh: unknown option '$option' (--quick, --windows, --no-windows," \
            "--windows-only)" >&2
       exit 2 ;;
  esac
done
if [ "$windows" = auto ]; then
  windows=no
  [ -f build-windows-deps/current/.complete ] && windows=yes
fi

bash scripts/deps.sh bench
cmake --preset bench -B "$build" >/dev/null
if $linux; then
  cmake --build "$build" --target bench_all nubivent
else
  cmake --build "$build" --target bench_wine_frames
fi

# Client sizes of the frame figures, and a screen that holds the largest with
# room to spare: a window as large as the screen is centred one pixel above
# and left of it, and its top row and left column could not be read back.
sizes=(800x680 1920x1080 3840x2160)
export NUBIVENT_TEST_SCREEN=4096x2304x24

# Rounds of the sky figures, of the other frame figures, of the timed parts and
# of the parts left out (single rounds of those swing most), starts of each
# program, and the frame counts of the memory readings.
if $quick; then
  rounds=3 otherRounds=2 partRounds=2 leaveRounds=3 startRounds=9
  marks=(--early 1000 --middle 5000 --late 10000)
  gbench=(--benchmark_repetitions=3)
else
  rounds=16 otherRounds=4 partRounds=4 leaveRounds=8 startRounds=31
  marks=(--early 1000 --middle 10000 --late 100000)
  gbench=()
fi

log=$(mktemp)
images=$(mktemp -d)
trap 'rm -rf "$log" "$images"' EXIT
bin="$build/bench"

# The Windows rows: the cross build, then the rounds inside a wine session
# on a screen that holds the larger form with its border.
windowsRows() {
  echo "== Windows: frame rate and start-up under wine (Xvfb)"
  [ -f build-windows-deps/current/.complete ] || bash scripts/windows.sh deps
  bash scripts/deps.sh windows
  cmake --preset windows -B "$windowsBuild" -DCMAKE_BUILD_TYPE=Release -DNUBIVENT_TESTS=OFF \
    -DNUBIVENT_BENCH=ON >/dev/null
  cmake --build "$windowsBuild" --target bench_all
  NUBIVENT_TEST_SCREEN=2560x1440x24 scripts/wine-session.sh "$images/wine" bash -c '
    set -euo pipefail
    bin=$1 windows=$2 rounds=$3 startRounds=$4 images=$5
    for size in 800x680 1920x1080; do
      "$bin/bench_wine_frames" --windows "$windows" --size "$size" --rounds "$rounds" \
        --check "$images"
    done
    "$bin/bench_wine_frames" --windows "$windows" --startup "$startRounds"
  ' _ "$PWD/$bin" "$PWD/$windowsBuild" "$rounds" "$startRounds" "$images" | tee -a "$log"
}

linuxRows() {
  echo "== noise octaves"
  "$bin/bench_noise" "${gbench[@]}" | tee -a "$log"
  echo "== image readers"
  "$bin/bench_readers" "${gbench[@]}" | tee -a "$log"

  # The frame figures, the memory figure and the start-up rows reported beside
  # the target's run without a session bus: none may run there, not even the
  # caller's.
  export NUBIVENT_TEST_BUS=0
  echo "== frame rate, where the time goes, start-up and memory (Xvfb)"
  tests/hosts/qt/isolated-display.sh bash -c '
    set -euo pipefail
    bin=$1 rounds=$2 otherRounds=$3 partRounds=$4 leaveRounds=$5 startRounds=$6 images=$7 sizes=$8
    shift 8
    for size in $sizes; do
      heap=()
      [ "$size" = 800x680 ] && heap=(--default-heap)
      "$bin/bench_frames" --size "$size" --rounds "$rounds" --model 0 --label sky \
        --check "$images" --parts "$partRounds" --leave-out "$leaveRounds" "${heap[@]}"
    done
    LP_NUM_THREADS=1 "$bin/bench_frames" --rounds "$otherRounds" --model 0 --label sky --reported
    "$bin/bench_frames" --rounds "$otherRounds" --model 2 --label torus --check "$images" --reported
    "$bin/bench_frames" --rounds "$otherRounds" --model 1 --label quad --check "$images" --reported
    "$bin/bench_startup" --rounds "$startRounds" --session X11 --reported "$@"
  ' _ "$bin" "$rounds" "$otherRounds" "$partRounds" "$leaveRounds" "$startRounds" "$images" \
    "${sizes[*]}" "${marks[@]}" | tee -a "$log"

  # Start-up's target is read with a session bus, which a desktop runs: without
  # one the toolkit has one started on X11 while the event loop starts, and the
  # form's warm-up thread hides that wait where the empty window sits it out.
  echo "== start-up with a session bus (Xvfb)"
  NUBIVENT_TEST_BUS=1 tests/hosts/qt/isolated-display.sh \
    "$bin/bench_startup" --rounds "$startRounds" --session X11 --bus --no-memory | tee -a "$log"

  echo "== start-up under Wayland (weston, headless), with a session bus and without"
  NUBIVENT_TEST_SESSION=wayland NUBIVENT_TEST_BUS=1 tests/hosts/qt/isolated-display.sh \
    "$bin/bench_startup" --rounds "$startRounds" --session Wayland --bus --no-memory | tee -a "$log"
  NUBIVENT_TEST_SESSION=wayland tests/hosts/qt/isolated-display.sh \
    "$bin/bench_startup" --rounds "$startRounds" --session Wayland --reported --no-memory |
    tee -a "$log"

  echo "== frame rate under Wayland (weston, headless)"
  if [ -x "$bin/bench_wayland_frames" ]; then
    NUBIVENT_TEST_SESSION=wayland tests/hosts/qt/isolated-display.sh bash -c '
      set -euo pipefail
      bin=$1 otherRounds=$2 images=$3 sizes=$4
      for size in $sizes; do
        "$bin/bench_frames" --wayland --size "$size" --rounds "$otherRounds" --model 0 \
          --label sky --check "$images"
      done
    ' _ "$bin" "$otherRounds" "$images" "${sizes[*]}" | tee -a "$log"
  else
    echo "no bare Wayland loop was built (see the configure step's messages)" | tee -a "$log"
  fi
}

$linux && linuxRows
[ "$windows" = yes ] && windowsRows

echo
echo "== summary (ratio = ours / reference; throughput ratios = reference time / ours)"
grep '^table|' "$log" | cut -d'|' -f2- | awk -F'|' '
  BEGIN { printf "%-78s %14s %14s %8s %10s %s\n", "figure", "ours", "reference", "ratio", "target", "" }
  { printf "%-78s %14s %14s %8s %10s %s\n", $1, $2, $3, $4, $5, $6 }'
grep '^image ' "$log" || true
# The second table comes from the Linux rows alone.
$linux || exit 0
echo
echo "== where a frame's time goes, ms a frame, medians over the rounds"
echo "   glFinish around parts: each part timed on its own (llvmpipe shades it apart from the"
echo "     rest, so the parts add up to more than a free-running frame); toolkit = from the"
echo "     swap to the next frame"
echo "   each part left out: what the part adds to a free-running frame (the bare loop without"
echo "     it, taking turns); the clear and camera column is the rest of the frame"
grep '^parts|' "$log" | cut -d'|' -f2- | awk -F'|' '
  BEGIN { printf "%-16s %-36s %7s %7s %7s %7s %7s %7s %7s %7s\n", "figure", "how", "clear",
          "clouds", "text", "panels", "swap", "toolkit", "frame", "free" }
  { printf "%-16s %-36s %7s %7s %7s %7s %7s %7s %7s %7s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9, $10 }'
