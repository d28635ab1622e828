#!/usr/bin/env bash
# The installer under wine: a silent install puts the program, its DLL, data
# and licences into Program Files with a Start-menu entry and an uninstaller;
# the program runs from the Start-menu entry; the uninstaller takes away all
# it put there.
#
#   installer-test.sh INSTALLER.exe PROGRAM.exe
#
# Runs inside scripts/wine-session.sh (WINE, WINEPREFIX and DISPLAY set).
# PROGRAM.exe is the build's program, whose first frame the installed one
# must draw. Waits end after $NUBIVENT_TEST_WAIT seconds (default 60).
set -uo pipefail
[ $# -eq 2 ] || { sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
installer=$(realpath "$1")
program=$(realpath "$2")
: "${WINE:?run inside scripts/wine-session.sh}" "${WINEPREFIX:?}"
wait_limit=${NUBIVENT_TEST_WAIT:-60}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nubivent-installer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "  FAILED: $*" >&2
  failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/wine-helpers.sh"

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Nubivent"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Nubivent Demo"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Nubivent'
# What the system holds outside its own folder and the temporary files (where
# the uninstaller copies itself to run).
snapshot() {
  find "$drive" -path "$drive/windows" -prune -o -path '*/Temp' -prune -o -print | sort
}
snapshot >"$scratch/before.txt"

"$WINE" "$installer" /S </dev/null >/dev/null 2>&1
status=$?
[ $status -eq 0 ] || fail "the silent install ended with $status"
expected=(nubivent.exe libepoxy-0.dll font.tga font.fnt shader/vp.txt shader/fp.txt LICENSE.txt
          font-licence.txt Uninstall.exe references/sky-800x680.png references/quad-800x680.png
          references/torus-800x680.png)
for file in "${expected[@]}"; do
  [ -f "$folder/$file" ] || fail "the install holds no $file"
done
for file in shader/vp.txt shader/fp.txt font.tga font.fnt; do
  cmp -s "$folder/$file" "$(dirname "$program")/$file" || fail "$file installed is not the build's"
done
for entry in "Nubivent Demo.lnk" "Uninstall.lnk"; do
  [ -f "$menu/$entry" ] || fail "the Start menu holds no $entry"
done
"$WINE" reg query "$key" </dev/null >/dev/null 2>&1 || fail "no uninstall entry in the registry"

# From the Start-menu entry, as a user starts it; the frame it saves is the
# build's program's.
reference=$scratch/reference.png
shot=$scratch/from-menu.png
"$WINE" "$program" --frozen-clock --screenshot "$(windows_path "$reference")" \
  </dev/null >/dev/null 2>&1 || fail "the build's program did not save its frame"
# A link that leads nowhere makes wine say so in a box and wait for an answer:
# nothing waits for it here.
"$WINE" start /unix "$menu/Nubivent Demo.lnk" --frozen-clock \
  --screenshot "$(windows_path "$shot")" </dev/null >/dev/null 2>&1 &
same_frame() {
  [ -s "$shot" ] && [ "$(compare -metric AE "$reference" "$shot" null: 2>&1)" == 0 ]
}
wait_until same_frame || fail "the program started from the Start menu saved no frame like the build's"
# The Start menu does not wait for what it started: the installed program is
# looked for among the prefix's processes until it has ended (a running
# program's files cannot be removed).
installed_running() {
  local process
  for process in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$process/cmdline" | grep -qF 'Program Files\Nubivent\nubivent.exe' &&
      tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      return 0
  done
  return 1
}
installed_ended() { ! installed_running; }
wait_until installed_ended ||
  fail "the program started from the Start menu did not end after its screenshot"

"$WINE" "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1
# The uninstaller goes on from its copy in the temporary folder.
gone() { [ ! -e "$folder" ] && [ ! -e "$menu" ]; }
wait_until gone || fail "the uninstaller left the program's folder or its Start-menu entry"
unregistered() { ! "$WINE" reg query "$key" </dev/null >/dev/null 2>&1; }
wait_until unregistered ||
  fail "the uninstaller left its registry entry"
snapshot >"$scratch/after.txt"
diff -u "$scratch/before.txt" "$scratch/after.txt" >"$scratch/left.txt" ||
  fail "the uninstaller left files behind or took others away: $(cat "$scratch/left.txt")"

[ $failures -eq 0 ] || { echo "$failures failed checks" >&2; exit 1; }
echo "installer: passed"
