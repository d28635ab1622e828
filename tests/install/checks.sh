# Shared by the install and package tests (sourced). The caller sets bindir,
# programdir and datadir: the build's install folders, relative to the prefix.

# A strict umask, as some systems give root: nothing installed may depend on
# the umask to be readable by the users who run the program.
umask 077

appId=org.nubivent.Nubivent

fail() {
  echo "$*" >&2
  exit 1
}

# What an install puts under its prefix, one path a line, sorted.
expected_paths() {
  printf '%s\n' \
    "$bindir/nubivent" \
    "$programdir/nubivent" "$programdir/font.tga" "$programdir/font.fnt" \
    "$programdir/shader/vp.txt" "$programdir/shader/fp.txt" \
    "$datadir/applications/$appId.desktop" \
    "$datadir/metainfo/$appId.metainfo.xml" \
    "$datadir/icons/hicolor/scalable/apps/nubivent.svg" | sort
}

# list_files DIR: every path under DIR that is not a folder, relative to it.
list_files() {
  (cd "$1" && find . -mindepth 1 ! -type d -printf '%P\n' | sort)
}

# check_tree PREFIX: the installed tree holds exactly the expected paths; the
# bin link is relative and reaches the program; the menu entry and the
# metainfo pass their validators and agree with each other and with the
# files beside them.
check_tree() {
  local dir=$1
  diff <(expected_paths) <(list_files "$dir") >&2 ||
    fail "$dir does not hold what an install should (< missing, > not expected)"

  local link=$dir/$bindir/nubivent
  [ -L "$link" ] || fail "$bindir/nubivent is not a symlink"
  case "$(readlink "$link")" in
    /*) fail "$bindir/nubivent points to an absolute path: $(readlink "$link")" ;;
  esac
  [ "$(readlink -f "$link")" = "$(readlink -f "$dir/$programdir/nubivent")" ] ||
    fail "$bindir/nubivent points to $(readlink "$link"), not to $programdir/nubivent"
  # The tests install under a strict umask: what they install must still be
  # open to every user.
  local modes
  modes=$(cd "$dir" && find . -mindepth 1 \( \( -type d ! -perm 755 \) -o \
    \( -type f ! -path "./$programdir/nubivent" ! -perm 644 \) -o \
    \( -path "./$programdir/nubivent" ! -perm 755 \) \) -printf '%m %P\n')
  [ -z "$modes" ] || fail "not open to all users (folders 755, the program 755, files 644):" $'\n' "$modes"

  local desktop=$dir/$datadir/applications/$appId.desktop
  local metainfo=$dir/$datadir/metainfo/$appId.metainfo.xml
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
  local report
  report=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli rejects $metainfo:" $'\n' "$report"

  local exec icon id launchable
  exec=$(sed -n 's/^Exec=//p' "$desktop")
  [ -L "$dir/$bindir/${exec%% *}" ] || fail "the menu entry runs '$exec', which is not in $bindir"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$dir/$datadir/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "the menu entry's icon '$icon' is not installed"
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
  [ "$id" = "$appId" ] || fail "the metainfo's id is '$id', its file is named for $appId"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ "$launchable" = "$appId.desktop" ] ||
    fail "the metainfo launches '$launchable', the menu entry is $appId.desktop"
}

# check_manifest MANIFEST PREFIX: the manifest names each expected path under
# the install prefix (as the program sees it, without DESTDIR) and nothing
# else. With check_tree this holds every installed file to the manifest.
check_manifest() {
  local manifest=$1 prefix=$2
  diff <(expected_paths | sed "s|^|$prefix/|") <(sort "$manifest") >&2 ||
    fail "$manifest does not name what was installed (< not in it, > not expected)"
}

# run_to_escape FOLDER COMMAND...: starts the command in FOLDER on the current
# display; its window must appear, and Escape must end it with status 0.
run_to_escape() {
  local folder=$1
  shift
  (cd "$folder" && exec "$@") &
  local pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ Nubivent Demo$' | head -n 1) ||
    true
  [ -n "$window" ] || { kill "$pid" 2>/dev/null; fail "no window from: $*"; }
  # A start-up failure would show a box over the form; Escape would then
  # close only the box and the program would not end.
  sleep 1
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "the installed program did not end on Escape"
  fi
  wait "$pid" || fail "the installed program ended with status $?"
}
