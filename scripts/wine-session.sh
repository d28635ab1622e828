#!/usr/bin/env bash
# Runs a command, typically ctest over a Windows build, where Windows programs
# start under wine: a fresh wine prefix in FOLDER/wineprefix and an X server
# of its own, so that runs in parallel do not see each other's windows.
#
#   wine-session.sh FOLDER COMMAND...
#
#   NUBIVENT_TEST_SCREEN=WxHxD   the X server's screen, default 1280x1024x24
#   NUBIVENT_WINE_KEEP=1         keeps the prefix afterwards, to look into it
#
# The command sees WINEPREFIX, DISPLAY and WINE (the wine64 binary to start
# programs with); WINEPATH is passed on as it was set. The prefix's server
# stays up for the whole command, so `wineserver -w` inside it would wait for
# ever.
set -euo pipefail
[ $# -ge 2 ] || { sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
folder=$1
shift
screen=${NUBIVENT_TEST_SCREEN:-1280x1024x24}

# The wine launcher script warns on every start when the 32-bit half is not
# installed; the 64-bit binaries are called directly.
export WINE=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$WINE" ] && [ -x "$wineserver" ] ||
  { echo "wine-session.sh: no wine64 (bash scripts/deps.sh windows)" >&2; exit 1; }

mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
export WINEPREFIX=$folder/wineprefix
export WINEARCH=win64
# No debug channels on standard error, and no offer to install Mono or Gecko,
# which would wait for an answer in a dialog.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
xserver=
cleanup() {
  # Ends the programs still running in the prefix and its server, then the X
  # server they drew on.
  WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true
  if [ -n "$xserver" ]; then
    kill "$xserver" 2>/dev/null || true
    wait "$xserver" 2>/dev/null || true
  fi
  rm -rf "$runtime"
  [ "${NUBIVENT_WINE_KEEP:-0}" = 1 ] || rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# A run ended from outside (a timeout) still takes its servers with it.
trap 'exit 143' TERM
trap 'exit 130' INT

# Xvfb picks a free display and reports its number.
unset DISPLAY WAYLAND_DISPLAY
mkfifo "$runtime/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$runtime/display" 2>/dev/null &
xserver=$!
read -r display <"$runtime/display"
export DISPLAY=":$display"

# A prefix made afresh. A program started while the prefix is still being
# set up can hang, so the set-up's own server is waited for.
rm -rf "$WINEPREFIX"
"$WINE" wineboot -i </dev/null >/dev/null 2>&1
"$wineserver" -w
# One persistent server for the whole command, and wine's services started
# now with nothing of ours as their output: started by the first test instead,
# they would hold its output pipe open and ctest would wait for them forever.
"$wineserver" -p
"$WINE" cmd /c exit </dev/null >/dev/null 2>&1

"$@"
