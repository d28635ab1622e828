# Shared by soak.sh and valgrind.sh (sourced): builds the program and the
# frame probe, and runs the program on an X server of its own until the probe
# has counted a given frame, then ends it with Escape; its status must be 0.
# The probe writes "frames N ..." lines to $NUBIVENT_PROBE_REPORT.

build=${NUBIVENT_HARD_BUILD:-build-hard}

build_program_and_probe() {
  cmake --preset hard -B "$build" >/dev/null
  cmake --build "$build" --target nubivent
  cc -O2 -Wall -Wextra -shared -fPIC -o "$build/frame-probe.so" scripts/frame-probe.c -ldl
}

# run_to_frame FRAME POLL_SECONDS [LAUNCHER ...]: the launcher (valgrind and
# its options, or nothing) is put before the program.
run_to_frame() {
  local frame=$1 poll=$2
  shift 2
  tests/hosts/qt/isolated-display.sh bash -c '
    set -u
    frame=$1 poll=$2 probe=$3
    shift 3
    LD_PRELOAD="$probe" "$@" &
    program=$!
    until grep -q "^frames $frame " "$NUBIVENT_PROBE_REPORT"; do
      kill -0 "$program" 2>/dev/null || { wait "$program"; echo "the program ended early: status $?" >&2; exit 1; }
      sleep "$poll"
    done
    window=$(xdotool search --sync --onlyvisible --name "^ Nubivent Demo$" | head -n1)
    xdotool windowfocus --sync "$window" key Escape
    wait "$program"
    status=$?
    [ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
  ' _ "$frame" "$poll" "$PWD/$build/frame-probe.so" "$@" "$build/nubivent"
}
