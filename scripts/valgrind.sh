#!/usr/bin/env bash
# Memcheck over the real program: start-up, FRAMES frames (default 100) and
# shutdown by Escape, on an X server of its own, with the caller's session bus
# or none. Passes when memcheck reports no error (invalid reads and writes
# included) and no definite leak in the program's own process, with only the
# driver's and Qt's own findings suppressed by tests/valgrind.supp.
#
#   scripts/valgrind.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source scripts/frames.sh
bash scripts/deps.sh valgrind

frames=${1:-100}
build_program_and_probe

log="$build/valgrind.log"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
export NUBIVENT_PROBE_REPORT="$report" NUBIVENT_PROBE_FRAMES="$frames"
# Fewer rasteriser threads: memcheck runs one thread at a time anyway.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
started=$(date +%s)
# Without a session bus the toolkit forks a child that runs dbus-launch:
# what that child does before it starts dbus-launch is no part of the
# program, so memcheck says nothing of it (--child-silent-after-fork), and
# only the program's own lines are judged.
run_to_frame "$frames" 2 valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --num-callers=40 --keep-debuginfo=yes --track-origins=no \
  --child-silent-after-fork=yes --suppressions=tests/valgrind.supp --log-file="$log"
seconds=$(( $(date +%s) - started ))

# The program is the process that wrote the log's first line.
pid=$(sed -n '1s/^==\([0-9]*\)==.*/\1/p' "$log")
own=$(grep "^==$pid== " "$log" | sed 's/^==[0-9]*== *//')
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|suppressed:" <<<"$own" || true
echo "start-up, $frames frames and shutdown in $seconds s under memcheck; full log in $log"
grep -q "^ERROR SUMMARY: 0 errors" <<<"$own" ||
  { echo "memcheck found errors in the program: see $log" >&2; exit 1; }
if grep -q "definitely lost: [1-9]" <<<"$own"; then
  echo "memcheck found a definite leak in the program: see $log" >&2
  exit 1
fi
