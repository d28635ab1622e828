#!/usr/bin/env bash
# Runs a command in a graphical session of its own, so that windowed tests
# may run in parallel without seeing each other's windows:
#   NUBIVENT_TEST_SESSION=x11 (default)  an Xvfb server; Xvfb picks a free
#                                        display and reports its number, which
#                                        avoids the race of guessing one
#   NUBIVENT_TEST_SESSION=openbox        the same with openbox managing it
#   NUBIVENT_TEST_SESSION=wayland        weston's headless backend on a private
#                                        socket, and Qt's native Wayland platform
#   NUBIVENT_TEST_SESSION=desktop        both, with both variables set and no
#                                        platform chosen, as GNOME and KDE give
#   NUBIVENT_TEST_SESSION=mutter         GNOME's compositor, nested in an Xvfb
#                                        window, Wayland only
#   NUBIVENT_TEST_SESSION=kwin           KDE's compositor, nested in the same
#                                        way, Wayland only
#   NUBIVENT_TEST_BUS=1                  a session bus of its own in the X11,
#                                        openbox, Wayland and desktop sessions
#                                        too, as a desktop login gives one;
#                                        0: none there, not even the caller's
#                                        (mutter and KWin always have one)
#   NUBIVENT_TEST_SCALE=N                the session's scale factor (default 1)
#   NUBIVENT_TEST_GTK_THEME=NAME         the desktop's colours and dialogs from
#                                        GTK, in its theme NAME (Adwaita:dark),
#                                        through Qt's GTK platform theme, as a
#                                        GNOME desktop gives them
#   NUBIVENT_TEST_SCREEN=WxHxD           the screen, or the compositor's output
#                                        (WxH), in device pixels; by default
#                                        1280x1024x24 times the scale, as a
#                                        screen of that many logical pixels
# Each session has a private runtime folder, as a desktop login gives one.
#
# What the display shows can be read back in every session: from the X server
# on X11; under weston with weston-screenshooter (the compositor runs with
# --debug); under mutter and KWin from the root window of the X server they
# are nested in, which NUBIVENT_TEST_OUTPUT_DISPLAY names (their output lies
# at its top-left corner). NUBIVENT_TEST_COMPOSITOR names the compositor, if
# any.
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
  # The last started first: a compositor goes before the X server it is
  # nested in.
  for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
    kill "${servers[i]}" 2>/dev/null || true
    wait "${servers[i]}" 2>/dev/null || true
  done
  rm -rf "$runtime"
}
trap cleanup EXIT

# Waits until the condition holds, or fails naming what did not start and
# showing its log.
await() {
  local what=$1 log=$2
  shift 2
  for _ in $(seq 400); do
    "$@" && return 0
    kill -0 "${servers[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "$what did not start" >&2
  cat "$log" >&2 2>/dev/null || true
  exit 1
}

start_x11() {
  local fifo="$runtime/display" display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${hostScreen:-$screen}" -nolisten tcp 3>"$fifo" 2>/dev/null &
  servers+=($!)
  read -r display <"$fifo"
  export DISPLAY=":$display"
}

managed() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_openbox() {
  # No configuration of the user's: openbox's own defaults.
  openbox --config-file /etc/xdg/openbox/rc.xml >"$runtime/openbox.log" 2>&1 &
  servers+=($!)
  await openbox "$runtime/openbox.log" managed
}

start_wayland() {
  # Without the pixman renderer the headless backend draws nothing; --debug
  # lets weston-screenshooter take the output.
  local socket=nubivent-test
  # No fading in or out: a screenshot shows a window as it is drawn.
  printf '[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n' \
    >"$runtime/weston.ini"
  weston --config="$runtime/weston.ini" --backend=headless-backend.so --use-pixman --debug \
    --idle-time=0 \
    --width="$screenWidth" --height="$screenHeight" --scale="$scale" --socket="$socket" \
    >"$runtime/weston.log" 2>&1 &
  servers+=($!)
  await weston "$runtime/weston.log" test -S "$runtime/$socket"
  export WAYLAND_DISPLAY=$socket NUBIVENT_TEST_COMPOSITOR=weston
}

# A session bus of its own, as a desktop login gives one; mutter and KWin
# look for it.
start_bus() {
  local address
  address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=3 \
    3>"$runtime/bus.pid")
  servers+=("$(cat "$runtime/bus.pid")")
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# Four bytes of a little-endian number.
le32() {
  local n=$1
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) \
    $((n >> 16 & 255)) $((n >> 24 & 255)))"
}

# A cursor theme whose pointer is one transparent pixel, named as the
# desktop's default theme: mutter draws the pointer into its output, over
# whatever window lies below it, where it would stand among the window's
# pixels.
write_blank_cursors() {
  local folder=$1/Adwaita/cursors name
  mkdir -p "$folder"
  # The file's header and its one entry, then the image: 1 x 1, hot spot 0,
  # 0, no delay, a pixel of alpha 0.
  {
    printf Xcur
    le32 16; le32 0x10000; le32 1
    le32 0xfffd0002; le32 24; le32 28
    le32 36; le32 0xfffd0002; le32 24; le32 1
    le32 1; le32 1; le32 0; le32 0; le32 0; le32 0
  } >"$folder/default"
  for name in left_ptr arrow top_left_arrow; do
    ln -s default "$folder/$name"
  done
}

# mutter and KWin run nested in the X server: headless, neither of them takes
# a screenshot that a client can ask for. Settings stay in memory and in the
# runtime folder, away from the user's.
start_nested() {
  local socket=nubivent-test
  hostScreen="$((screenWidth + 64))x$((screenHeight + 64))x24" start_x11
  start_bus
  export NUBIVENT_TEST_OUTPUT_DISPLAY=$DISPLAY XDG_CONFIG_HOME=$runtime/config
  # The compositor and the program alike take their pointer from here.
  write_blank_cursors "$runtime/cursors"
  export XCURSOR_PATH=$runtime/cursors XCURSOR_THEME=Adwaita
  # KWin shows windows without animating them (mutter 43 nested shows none
  # at all with its animations off). mutter maximises a window that comes
  # near the size of the screen, which leaves no window of a size of its own.
  mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
  printf '[KDE]\nAnimationDurationFactor=0\n' >"$XDG_CONFIG_HOME/kdeglobals"
  printf '[org/gnome/mutter]\nauto-maximize=false\n' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  case "$session" in
  mutter)
    GSETTINGS_BACKEND=keyfile MUTTER_DEBUG_DUMMY_MODE_SPECS="${screenWidth}x${screenHeight}" \
      mutter --nested --wayland --no-x11 --wayland-display="$socket" >"$runtime/mutter.log" 2>&1 &
    ;;
  kwin)
    # Debian's binary carries a file capability, which a container may refuse
    # to run; a plain copy runs.
    cp "$(command -v kwin_wayland)" "$runtime/kwin_wayland"
    "$runtime/kwin_wayland" --x11-display "$DISPLAY" --width "$screenWidth" \
      --height "$screenHeight" --scale "$scale" --socket "$socket" --no-lockscreen \
      >"$runtime/kwin.log" 2>&1 &
    ;;
  esac
  servers+=($!)
  await "$session" "$runtime/$session.log" test -S "$runtime/$socket"
  unset DISPLAY
  export WAYLAND_DISPLAY=$socket NUBIVENT_TEST_COMPOSITOR=$session
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
unset NUBIVENT_TEST_OUTPUT_DISPLAY NUBIVENT_TEST_COMPOSITOR
case "$session" in
x11 | openbox)
  start_x11
  [ "$session" = x11 ] || start_openbox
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
mutter | kwin)
  start_nested
  export QT_QPA_PLATFORM=wayland
  ;;
*)
  echo "unknown NUBIVENT_TEST_SESSION $session" >&2
  exit 2
  ;;
esac
if [ -n "${NUBIVENT_TEST_GTK_THEME:-}" ]; then
  export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=$NUBIVENT_TEST_GTK_THEME
fi
case "$session/${NUBIVENT_TEST_BUS:-}" in
mutter/* | kwin/*) ;;
*/1) start_bus ;;
*/0) unset DBUS_SESSION_BUS_ADDRESS ;;
esac
"$@"
