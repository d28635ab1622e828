#!/usr/bin/env bash
# The installer under wine: a silent install puts the program, its DLL, data
# and licences into Program Files with a Start-menu entry and an uninstaller;
# the program runs from the Start-menu entry. While it runs from there, a
# silent uninstall or install changes nothing and ends with status 2, and an
# uninstall with its window asks for the program to be closed, then takes
# away all the install put there; so does a silent uninstall once it has
# ended. The ZIP's folder, unpacked under a path of more than 260
# characters, runs from there.
#
#   installer-test.sh INSTALLER.exe ZIP PROGRAM.exe DIALOG_PROBE.exe
#
# Runs inside scripts/wine-session.sh (WINE, WINEPREFIX and DISPLAY set).
# PROGRAM.exe is the build's program, whose first frame the installed one
# must draw; DIALOG_PROBE.exe reads and answers the uninstaller's windows.
# Waits end after $NUBIVENT_TEST_WAIT seconds (default 60).
set -uo pipefail
[ $# -eq 4 ] || { sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
installer=$(realpath "$1")
zip=$(realpath "$2")
program=$(realpath "$3")
probe=$(realpath "$4")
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

# The uninstaller goes on from its copy in the temporary folder.
gone() { [ ! -e "$folder" ] && [ ! -e "$menu" ]; }
unregistered() { ! "$WINE" reg query "$key" </dev/null >/dev/null 2>&1; }
removed_all() {
  wait_until gone || fail "$1 left the program's folder or its Start-menu entry"
  wait_until unregistered || fail "$1 left its registry entry"
  snapshot >"$scratch/after.txt"
  diff -u "$scratch/before.txt" "$scratch/after.txt" >"$scratch/left.txt" ||
    fail "$1 left files behind or took others away: $(cat "$scratch/left.txt")"
}
unchanged() {
  snapshot >"$scratch/now.txt"
  diff -u "$scratch/installed.txt" "$scratch/now.txt" >"$scratch/changed.txt" ||
    fail "$1 changed the install: $(cat "$scratch/changed.txt")"
  "$WINE" reg query "$key" </dev/null >/dev/null 2>&1 || fail "$1 removed the uninstall entry"
}

# While the program runs from its folder. A silent uninstall is run in place
# (_?=, which must come last and unquoted: wine joins the two words with a
# space), so that its own status comes back; in the temporary folder's copy
# it would be lost.
snapshot >"$scratch/installed.txt"
"$WINE" "$folder/nubivent.exe" </dev/null >/dev/null 2>&1 &
running=$!
shown() { xdotool search --name '^ Nubivent Demo$' >/dev/null 2>&1; }
wait_until shown || fail "the installed program showed no window"
"$WINE" "$folder/Uninstall.exe" /S '_?=C:\Program' 'Files\Nubivent' </dev/null >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "a silent uninstall while the program runs ended with $status, not 2"
unchanged "a silent uninstall while the program runs"
"$WINE" "$installer" /S </dev/null >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "a silent install while the program runs ended with $status, not 2"
unchanged "a silent install while the program runs"

# The uninstaller with its window: its first page's Uninstall, then the box
# that asks for the program to be closed, which Retry answers once it is.
uninstallWindow='Nubivent Demo Uninstall '  # (the installer system's caption ends so)
"$WINE" "$folder/Uninstall.exe" </dev/null >/dev/null 2>&1
"$WINE" "$probe" press "$uninstallWindow" 1 </dev/null >/dev/null 2>&1 ||
  fail "the uninstaller showed no window"
question=$("$WINE" "$probe" box "Nubivent Demo Uninstall" none </dev/null 2>&1)
grep -qF 'text: Nubivent Demo is running from C:\Program Files\Nubivent. Close it, then choose Retry.' \
  <<<"$question" || fail "the uninstaller did not ask for the running program to be closed: $question"
unchanged "the uninstaller waiting for the program to be closed"
# Closed as its window's close button closes it.
"$WINE" taskkill /im nubivent.exe </dev/null >/dev/null 2>&1
wait "$running" || fail "the installed program ended with status $? when it was closed"
"$WINE" "$probe" box "Nubivent Demo Uninstall" retry </dev/null >/dev/null 2>&1 ||
  fail "the uninstaller's question went before Retry"
"$WINE" "$probe" press "$uninstallWindow" 1 </dev/null >/dev/null 2>&1 ||
  fail "the uninstaller's window went before Close"
removed_all "the uninstall once the program was closed"

# Installed again, and once more over that install (which its own
# uninstaller removes first), then uninstalled silently with nothing running.
for time in second third; do
  "$WINE" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the $time silent install ended with $?"
done
"$WINE" "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1
removed_all "the silent uninstall"

# The ZIP's folder under a path of more than 260 characters, started from
# there: it finds its data beside it and draws the build's first frame. Wine
# knows no such limit; Windows lifts it for a program whose manifest says it
# is long-path aware, as the program's says.
grep -aq '<longPathAware [^>]*>true</longPathAware>' "$program" ||
  fail "the program's manifest does not say it is long-path aware"
long=$drive
for part in 1 2 3 4 5 6 7; do
  long+=/a-folder-whose-name-has-forty-characters-$part
done
mkdir -p "$long"
cmake -E chdir "$long" cmake -E tar xf "$zip" || fail "the ZIP does not unpack"
unpacked=$(find "$long" -name nubivent.exe -printf '%h\n' | head -n 1)
longPath=C:${unpacked#"$drive"}
longPath=${longPath//\//\\}
[ ${#longPath} -gt 260 ] || fail "the unpacked folder's path has only ${#longPath} characters"
longShot=$scratch/long-path.png
"$WINE" "$unpacked/nubivent.exe" --frozen-clock --screenshot "$(windows_path "$longShot")" \
  </dev/null >/dev/null 2>&1 || fail "the program under a path of ${#longPath} characters ended with $?"
[ -s "$longShot" ] && [ "$(compare -metric AE "$reference" "$longShot" null: 2>&1)" == 0 ] ||
  fail "the program under a path of ${#longPath} characters saved no frame like the build's"
rm -rf "$drive/a-folder-whose-name-has-forty-characters-1"

[ $failures -eq 0 ] || { echo "$failures failed checks" >&2; exit 1; }
echo "installer: passed"
