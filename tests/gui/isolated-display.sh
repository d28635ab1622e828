#!/usr/bin/env bash
# Runs a command in a graphical session of its own, so that windowed tests
# may run in parallel without seeing each other's windows:
#   NUBIVENT_TEST_SESSION=x11 (default)  an Xvfb server; Xvfb picks a free
#                                        display and reports its number, which
#                                        avoids the race of guessing one
#   NUBIVENT_TEST_SESSION=wayland        weston's headless backend on a private
#                                        socket, and Qt's native Wayland platform
#   NUBIVENT_TEST_SESSION=desktop        both, with both variables set and no
#                                        platform chosen, as GNOME and KDE give
#   NUBIVENT_TEST_SCALE=N                the session's scale factor (default 1)
#   NUBIVENT_TEST_SCREEN=WxHxD           the screen, or weston's output (WxH),
#                                        default 1280x1024x24 times the scale,
#                                        as a scaled desktop has the pixels
# Each session has a private runtime folder, as a desktop login gives one.
set -euo pipefail
session=${NUBIVENT_TEST_SESSION:-x11}
scale=${NUBIVENT_TEST_SCALE:-1}
screen=${NUBIVENT_TEST_SCREEN:-$(awk -v s="$scale" 'BEGIN { printf "%dx%dx24", 1280 * s, 1024 * s }')}
IFS=x read -r screenWidth screenHeight _ <<<"$screen"
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
servers=()
cleanup() {
  for pid in "${servers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$runtime"
}
trap cleanup EXIT

start_x11() {
  local fifo="$runtime/display" display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" 2>/dev/null &
  servers+=($!)
  read -r display <"$fifo"
  export DISPLAY=":$display"
}

start_wayland() {
  # Without the pixman renderer the headless backend draws nothing; --debug
  # lets weston-screenshooter take the output.
  local socket=nubivent-test
  weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
    --width="$screenWidth" --height="$screenHeight" --scale="$scale" --socket="$socket" \
    >"$runtime/weston.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "${servers[-1]}" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
    sleep 0.05
  done
  [ -S "$runtime/$socket" ] || { echo "weston did not start" >&2; exit 1; }
  export WAYLAND_DISPLAY=$socket
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
case "$session" in
x11)
  start_x11
  # Qt's own scaling stands in for a desktop's: X11 itself has no scale.
  [ "$scale" = 1 ] || export QT_SCALE_FACTOR="$scale"
  ;;
wayland)
  start_wayland
  export QT_QPA_PLATFORM=wayland
  ;;
desktop)
  start_x11
  start_wayland
  ;;
*)
  echo "unknown NUBIVENT_TEST_SESSION $session" >&2
  exit 2
  ;;
esac
"$@"
