#!/usr/bin/env bash
# Runs a command on an X server of its own, so that windowed tests may run in
# parallel without seeing each other's windows. Xvfb picks a free display and
# reports its number, which avoids the race of guessing one.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
read -r display <"$fifo"
DISPLAY=":$display" "$@"
