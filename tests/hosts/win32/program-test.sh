#!/usr/bin/env bash
# The real Windows program under wine, driven from outside as a user would:
# keys and clicks through the X server, the screen read back from it, the
# dialogs read and filled by dialog_probe.exe in the same wine session.
#
#   program-test.sh PROGRAM.exe DIALOG_PROBE.exe VERSION [CASE...]
#
# Without cases it runs all but dpi_scaling, which changes the prefix's scale
# and wants a session of its own.
#
# Runs inside scripts/wine-session.sh (WINE, WINEPREFIX and DISPLAY set).
# NUBIVENT_LINUX_PROGRAM names the Linux program whose first frame the
# Windows program's must equal. Every wait is for the program's own output,
# its window or what the window shows, never a fixed time; each ends after
# $NUBIVENT_TEST_WAIT seconds (default 60) as a failure.
set -uo pipefail
[ $# -ge 3 ] || { sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
program=$(realpath "$1")
probe=$(realpath "$2")
version=$3
shift 3
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(first_frame keys_and_colours failure_rows command_line locale non_ascii_folder)
: "${WINE:?run inside scripts/wine-session.sh}" "${DISPLAY:?}"
wait_limit=${NUBIVENT_TEST_WAIT:-60}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nubivent-win32.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
current=
fail() {
  echo "  FAILED ($current): $*" >&2
  failures=$((failures + 1))
}
check_eq() { # what expected actual
  [ "$2" == "$3" ] || fail "$1: expected '$2', got '$3'"
}

source "$(dirname "${BASH_SOURCE[0]}")/wine-helpers.sh"

# A folder holding the program as the ZIP does: the program, its DLL and the
# data beside it.
install_copy() {
  local into=$1
  mkdir -p "$into"
  cp "$program" "$(dirname "$program")/libepoxy-0.dll" "$into/"
  cp -r "$(dirname "$program")/shader" "$(dirname "$program")/font.tga" \
    "$(dirname "$program")/font.fnt" "$into/"
}

# --- The running program ------------------------------------------------------
pid=
window=
out=
program_environment=()
start_program() { # folder, then the program's arguments
  local folder=$1
  shift
  out=$scratch/out.$RANDOM
  (cd "$folder" &&
    exec env "${program_environment[@]}" "$WINE" "$folder/nubivent.exe" "$@" >"$out" \
      2>"$out.err" </dev/null) &
  pid=$!
  window=
}
find_window() {
  window=$(xdotool search --name '^ Nubivent Demo$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'
}
capture() { import -window "$window" "png:$1" 2>/dev/null; }
# The colour of one pixel of the window as "R,G,B".
pixel() {
  import -window "$window" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1,\2,\3/p' | head -n 1
}
pixel_is() { [ "$(pixel "$1" "$2")" == "$3" ]; }
# Pixels that differ between two images, over the image area only (the top
# 600 rows at the form's size).
area_difference() {
  compare -metric AE -extract 800x600+0+0 "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
differs_from() { # image: the window shows something else now
  capture "$scratch/now.png" && [ "$(area_difference "$1" "$scratch/now.png")" != 0 ]
}
shows_same_as() {
  capture "$scratch/now.png" && [ "$(area_difference "$1" "$scratch/now.png")" == 0 ]
}
# An image of the window once two captures in a row agree.
steady_capture() {
  local deadline=$((SECONDS + wait_limit))
  capture "$1" || return 1
  until shows_same_as "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    capture "$1" || return 1
  done
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
# The program's exit status once it has ended by itself, or "running", in
# $status.
status=
wait_for_end() {
  if wait_until ended; then
    wait "$pid"
    status=$?
  else
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=running
  fi
}
key() { xdotool key --window "$window" "$@" 2>/dev/null; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null; }
dialog_gone() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }

# The panels' start colours, as the form's table gives them, at points clear
# of their captions and borders.
col1_point=(20 660)
col2_point=(780 660)
bak_point=(20 620)
first_frame_shown() {
  find_window && pixel_is "${col1_point[@]}" 226,226,226 &&
    pixel_is "${col2_point[@]}" 255,255,225 && pixel_is "${bak_point[@]}" 102,128,174
}

# --- Cases --------------------------------------------------------------------

# The first frame with the clock stopped is the Linux program's to the pixel:
# the same data and renderer, so any difference is the host's. At the form's
# size and at another one.
case_first_frame() {
  local linux=${NUBIVENT_LINUX_PROGRAM:-}
  [ -x "$linux" ] || { fail "no Linux program to compare with (NUBIVENT_LINUX_PROGRAM)"; return; }
  local folder=$scratch/first-frame size
  install_copy "$folder"
  for size in "" 640x480; do
    local args=(--frozen-clock) name=${size:-default}
    [ -z "$size" ] || args+=(--size "$size")
    (cd "$folder" && "$WINE" nubivent.exe "${args[@]}" \
      --screenshot "$(windows_path "$folder/win-$name.png")" </dev/null >/dev/null 2>&1)
    check_eq "Windows program's status ($name)" 0 $?
    # On an X server and session bus of its own, which go with it.
    bash "$(dirname "$0")/../qt/isolated-display.sh" "$linux" "${args[@]}" \
      --screenshot "$folder/linux-$name.png" </dev/null >/dev/null 2>&1
    check_eq "Linux program's status ($name)" 0 $?
    [ -f "$folder/win-$name.png" ] && [ -f "$folder/linux-$name.png" ] ||
      { fail "a screenshot is missing ($name)"; continue; }
    check_eq "sizes ($name)" "$(identify -format '%wx%h' "$folder/linux-$name.png")" \
      "$(identify -format '%wx%h' "$folder/win-$name.png")"
    check_eq "pixels that differ ($name)" 0 \
      "$(compare -metric AE "$folder/linux-$name.png" "$folder/win-$name.png" null: 2>&1)"
  done
}

# Keys change the image; "+" three times goes round the three models back to
# the first; a click on a panel opens the colour dialog preselected with its
# colour, and the colour picked there reaches the panel and the clouds;
# a dialog cancelled changes nothing; Escape ends with 0.
case_keys_and_colours() {
  local folder=$scratch/keys
  install_copy "$folder"
  start_program "$folder" --frozen-clock
  wait_until first_frame_shown || { fail "no first frame with the start colours"; kill "$pid"; return; }
  capture "$scratch/start.png"
  # The clock stands still: the image does too, until a key.
  shows_same_as "$scratch/start.png" || fail "the image moved with the clock stopped"

  key 2
  wait_until differs_from "$scratch/start.png" || fail "'2' left the image as it was"
  capture "$scratch/scaled.png"
  key Next
  wait_until differs_from "$scratch/scaled.png" || fail "Page Down left the image as it was"
  capture "$scratch/turned.png"
  key shift+equal
  wait_until differs_from "$scratch/turned.png" || fail "'+' left the image as it was"
  key shift+equal
  key KP_Add
  wait_until shows_same_as "$scratch/turned.png" ||
    fail "'+' three times did not come back to the first model"

  click "${col1_point[@]}"
  local shown
  shown=$("$WINE" "$probe" colour "Colour 1" 10 20 200 2>&1 | tr -d '\r')
  check_eq "Colour 1's dialog preselected" "226 226 226" "$shown"
  wait_until pixel_is "${col1_point[@]}" 10,20,200 ||
    fail "the colour picked did not reach the panel (it shows $(pixel "${col1_point[@]}"))"
  # What the dialog covered is drawn again by the frames after it has gone.
  wait_until dialog_gone "Colour 1" || fail "the dialog stayed after its colour was picked"
  steady_capture "$scratch/picked.png" || fail "the image did not settle after the pick"
  [ "$(area_difference "$scratch/turned.png" "$scratch/picked.png")" != 0 ] ||
    fail "the colour picked did not reach the clouds"

  click "${bak_point[@]}"
  shown=$("$WINE" "$probe" colour "Background" 2>&1 | tr -d '\r')
  check_eq "Background's dialog preselected" "102 128 174" "$shown"
  "$WINE" "$probe" cancel "Background" >/dev/null 2>&1
  wait_until dialog_gone Background || fail "the cancelled dialog stayed"
  wait_until shows_same_as "$scratch/picked.png" && pixel_is "${bak_point[@]}" 102,128,174 ||
    fail "a cancelled dialog changed the image"

  key Escape
  wait_for_end
  check_eq "status after Escape" 0 "$status"
}

# The failure table's rows: the box, its caption, text and icon; then the
# window stays until Escape, or the program ends by itself.
failure_row() { # name, prepare, environment, caption, text, ends-by-itself
  local name=$1 prepare=$2 environment=$3 caption=$4 text=$5 ends=$6
  local folder=$scratch/failure-$name
  install_copy "$folder"
  (cd "$folder" && eval "$prepare")
  program_environment=()
  [ -z "$environment" ] || program_environment=("$environment")
  start_program "$folder"
  program_environment=()
  local box
  box=$("$WINE" "$probe" box "$caption" 2>&1 | tr -d '\r')
  check_eq "the box of '$name'" "text: $text"$'\n'"icon: yes" "$box"
  if [ "$ends" == no ]; then
    # Without frames the form still shows its panels.
    wait_until first_frame_shown || fail "no window with its panels after the box of '$name'"
    key Escape
  fi
  wait_for_end
  check_eq "status of '$name'" 0 "$status"
}
case_failure_rows() {
  failure_row fp_missing "rm shader/fp.txt" "" "Nubivent Demo" \
    "Cannot open file shader/fp.txt." no
  failure_row font_of_10_bytes "head -c 10 /dev/zero >font.tga" "" "Nubivent Demo" \
    "Read beyond end of file." no
  failure_row extensions_missing ":" MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_program Error \
    'None of the needed renderpaths is supported by your hardware!\rExiting app.' yes
}

# The command line: --help and --version on standard output with status 0, a
# bad option on standard error with status 2, and a run of a fixed length
# with its report; and the program file's own version and icon.
case_command_line() {
  local folder=$scratch/command-line status
  install_copy "$folder"
  cd "$folder" || return
  "$WINE" nubivent.exe --help >help.txt 2>help.err </dev/null
  check_eq "--help's status" 0 $?
  check_eq "--help's first line" "Usage: nubivent [options]" "$(head -n 1 help.txt | tr -d '\r')"
  grep -q -- '--frozen-clock' help.txt || fail "--help names no --frozen-clock"
  check_eq "--help's errors" "" "$(cat help.err)"
  "$WINE" nubivent.exe --version >version.txt 2>&1 </dev/null
  check_eq "--version's status" 0 $?
  check_eq "--version" "nubivent $version" "$(tr -d '\r' <version.txt)"
  "$WINE" nubivent.exe --bogus >bad.txt 2>bad.err </dev/null
  check_eq "a bad option's status" 2 $?
  check_eq "a bad option's output" "" "$(cat bad.txt)"
  check_eq "a bad option's message" \
    "nubivent: unknown option '--bogus' ('nubivent --help' lists the options)" \
    "$(tr -d '\r' <bad.err)"
  "$WINE" nubivent.exe --frames 5 --benchmark --results "$(windows_path results.json)" \
    >report.txt 2>report.err </dev/null
  check_eq "a run of 5 frames' status" 0 $?
  # The first frame takes in start-up and is left out of the report.
  grep -q '^frames: 4 in ' report.txt || fail "the report counts no 4 frames: $(head -n 1 report.txt)"
  grep -q '^window: 800 x 680 ' report.txt || fail "the report names no 800 x 680 window"
  grep -q '"frames": 4,' results.json 2>/dev/null || fail "results.json counts no 4 frames"
  # What Explorer shows of the program: its name, its version and its icon.
  check_eq "the version resource and the icon" \
    "FileDescription: Nubivent Demo"$'\n'"FileVersion: $version"$'\n'"ProductName: Nubivent Demo"$'\n'"OriginalFilename: nubivent.exe"$'\n'"icons: 1" \
    "$("$WINE" "$probe" resources "$(windows_path nubivent.exe)" 2>&1 | tr -d '\r')"
  cd - >/dev/null || return
}

# In a German or French locale (wine takes the user's locale from the
# environment, and the program writes the heads-up text's numbers in it), the
# report and its JSON still write their numbers with a full stop: the JSON
# parses and its figures are the report's.
case_locale() {
  local folder=$scratch/locale locale
  install_copy "$folder"
  cd "$folder" || return
  for locale in de_DE.UTF-8 fr_FR.UTF-8; do
    rm -f results.json
    LC_ALL=$locale "$WINE" nubivent.exe --frames 5 --benchmark \
      --results "$(windows_path results.json)" >report.txt 2>report.err </dev/null
    check_eq "status in $locale" 0 $?
    check_eq "frames counted in $locale" 4 "$(jq -r .frames results.json 2>&1)"
    local seconds
    seconds=$(jq -r '.seconds | tostring' results.json 2>&1)
    [[ "$seconds" =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "seconds in $locale: '$seconds'"
    grep -q "^frames: 4 in [0-9]*\.[0-9][0-9] s " report.txt ||
      fail "the report in $locale: $(head -n 1 report.txt | tr -d '\r')"
    ! grep -q '[0-9],[0-9]' report.txt || fail "a decimal comma in the report in $locale"
  done
  cd - >/dev/null || return
}

# A folder with letters beyond ASCII, started from another folder: the
# program finds its data beside itself and writes its screenshot there.
case_non_ascii_folder() {
  local folder=$scratch/"Wolken über Ωμέγα 雲"
  install_copy "$folder"
  local shot=$folder/"Aufnahme ☁.png" plain=$scratch/plain
  install_copy "$plain"
  (cd "$scratch" && "$WINE" "$(windows_path "$folder/nubivent.exe")" --frozen-clock \
    --screenshot "$(windows_path "$shot")" </dev/null >"$scratch/unicode.out" 2>&1)
  check_eq "status in a folder named beyond ASCII" 0 $?
  check_eq "what it said" "" "$(tr -d '\r' <"$scratch/unicode.out")"
  [ -f "$shot" ] || { fail "no screenshot in the folder named beyond ASCII"; return; }
  # Drawn with its data, as from a folder of plain letters.
  (cd "$plain" && "$WINE" nubivent.exe --frozen-clock --screenshot "$(windows_path plain.png)" \
    </dev/null >/dev/null 2>&1)
  check_eq "pixels that differ from the plain folder's frame" 0 \
    "$(compare -metric AE "$plain/plain.png" "$shot" null: 2>&1)"
}

# At 144 pixels per inch the form is laid out at one and a half times its
# size: the client, the panels, and the clicks on them. The scale is the
# prefix's, so this case wants a session of its own on a screen that holds
# the larger window (1920x1200).
case_dpi_scaling() {
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
    </dev/null >/dev/null 2>&1 || { fail "the scale could not be set"; return; }
  # The server reads the scale when it starts; wine's services are started
  # again with nothing of ours as their output.
  /usr/lib/wine/wineserver64 -k
  /usr/lib/wine/wineserver64 -w
  /usr/lib/wine/wineserver64 -p
  "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
  local folder=$scratch/dpi
  install_copy "$folder"
  start_program "$folder" --frozen-clock
  # 800 x 680 and the panels' places, times 1.5.
  col1_point=(30 990)
  col2_point=(1170 990)
  bak_point=(30 930)
  wait_until first_frame_shown || { fail "no first frame with the start colours at 1.5 times the layout"; kill "$pid"; return; }
  check_eq "the client at 144 dpi" 1200x1020 \
    "$(xwininfo -id "$window" | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')"
  click "${col2_point[@]}"
  check_eq "Colour 2's dialog from a click at 1.5 times its place" "255 255 225" \
    "$("$WINE" "$probe" colour "Colour 2" 2>&1 | tr -d '\r')"
  "$WINE" "$probe" cancel "Colour 2" >/dev/null 2>&1
  wait_until dialog_gone "Colour 2" || fail "the cancelled dialog stayed"
  key Escape
  wait_for_end
  check_eq "status after Escape" 0 "$status"
}

for c in "${cases[@]}"; do
  current=$c
  before=$failures started=$SECONDS
  "case_$c"
  if [ $failures -eq $before ]; then
    echo "$c: passed in $((SECONDS - started)) s"
  else
    echo "$c: FAILED in $((SECONDS - started)) s"
  fi
done
[ $failures -eq 0 ] || { echo "$failures failed checks" >&2; exit 1; }
