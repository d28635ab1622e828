# Shared by the install and package tests (sourced). The caller sets bindir,
# programdir, datadir, docdir and mandir: the build's install folders,
# relative to the prefix.

# A strict umask, as some systems give root: nothing installed may depend on
# the umask to be readable by the users who run the program.
umask 077

appId=org.nubivent.Nubivent

fail() {
  echo "$*" >&2
  exit 1
}

# What the package holds beyond what an install puts there.
packageOnly=()

# What an install puts under its prefix, one path a line, sorted.
expected_paths() {
  printf '%s\n' "${packageOnly[@]}" \
    "$bindir/nubivent" \
    "$programdir/nubivent" "$programdir/font.tga" "$programdir/font.fnt" \
    "$programdir/shader/vp.txt" "$programdir/shader/fp.txt" \
    "$programdir/references/sky-800x680.png" "$programdir/references/quad-800x680.png" \
    "$programdir/references/torus-800x680.png" \
    "$datadir/applications/$appId.desktop" \
    "$datadir/metainfo/$appId.metainfo.xml" \
    "$datadir/icons/hicolor/scalable/apps/nubivent.svg" \
    "$docdir/copyright" "$docdir/changelog.gz" "$mandir/man1/nubivent.1.gz" | sort
}

# desktop_value FILE KEY: the key's value in the [Desktop Entry] group, where
# menus read it (an action's group of its own may have a key of that name).
desktop_value() {
  awk -v key="$2" '/^\[/ { group = $0; next }
    group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$1"
}

# metainfo_value FILE ELEMENT: the text of the first element of that name.
metainfo_value() {
  sed -n "s:.*<$2\\( [^>]*\\)\\{0,1\\}>\\(.*\\)</$2>.*:\\2:p" "$1" | head -n 1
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

  check_entries "$dir" "$desktop" "$metainfo"
  check_documents "$dir"
}

# check_entries PREFIX DESKTOP METAINFO: what menus and software centres read.
# The menu entry launches an application, not in a terminal, through a
# program of bin/, with an installed icon, in the Graphics menu; the metainfo
# describes that entry and that program, under the licences that the
# copyright file holds.
check_entries() {
  local dir=$1 desktop=$2 metainfo=$3
  local key expected actual
  for key in "Type=Application" "Terminal=false" "Name=Nubivent Demo"; do
    expected=${key#*=}
    actual=$(desktop_value "$desktop" "${key%%=*}")
    [ "$actual" = "$expected" ] || fail "the menu entry's ${key%%=*} is '$actual', not '$expected'"
  done
  local exec program icon categories
  exec=$(desktop_value "$desktop" Exec)
  program=${exec%% *}
  case "$program" in
    */*) fail "the menu entry runs '$program' by a path; menus find it on PATH" ;;
  esac
  [ -L "$dir/$bindir/$program" ] || fail "the menu entry runs '$exec', which is not in $bindir"
  icon=$(desktop_value "$desktop" Icon)
  [ -f "$dir/$datadir/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "the menu entry's icon '$icon' is not installed"
  categories=$(desktop_value "$desktop" Categories)
  tr ';' '\n' <<<"$categories" | grep -qx Graphics ||
    fail "the menu entry's Categories '$categories' do not put it in the Graphics menu"

  local id launchable binary name
  id=$(metainfo_value "$metainfo" id)
  [ "$id" = "$appId" ] || fail "the metainfo's id is '$id', its file is named for $appId"
  launchable=$(metainfo_value "$metainfo" launchable)
  [ "$launchable" = "$(basename "$desktop")" ] ||
    fail "the metainfo launches '$launchable', the menu entry is $(basename "$desktop")"
  binary=$(metainfo_value "$metainfo" binary)
  [ "$binary" = "$program" ] && [ -L "$dir/$bindir/$binary" ] ||
    fail "the metainfo provides the program '$binary'; the menu entry runs '$program' from $bindir"
  name=$(metainfo_value "$metainfo" name)
  [ "$name" = "$(desktop_value "$desktop" Name)" ] ||
    fail "the metainfo's name '$name' is not the menu entry's"
  [ -n "$(metainfo_value "$metainfo" metadata_license)" ] || fail "the metainfo has no metadata_license"
  local licence copyright=$dir/$docdir/copyright
  [ "$(metainfo_value "$metainfo" project_license)" = "MIT AND Bitstream-Vera" ] ||
    fail "the metainfo's project_license is '$(metainfo_value "$metainfo" project_license)'"
  # Debian's copyright format names the MIT licence's text Expat.
  for licence in Expat Bitstream-Vera; do
    [ "$(grep -cx "License: $licence" "$copyright")" -ge 2 ] ||
      fail "the copyright file does not give the $licence licence to files and its text"
  done
}

# check_documents PREFIX: the changelog is there, compressed, and the manual
# page, a page that man renders, describes every option that the installed
# program's --help lists.
check_documents() {
  local dir=$1
  gzip -t "$dir/$docdir/changelog.gz" || fail "the changelog is no gzip file"
  zcat "$dir/$docdir/changelog.gz" | head -n 1 | grep -q '^nubivent (' ||
    fail "the changelog does not begin with an entry for nubivent"
  local page options option
  page=$(MANWIDTH=200 man -l "$dir/$mandir/man1/nubivent.1.gz" 2>&1) ||
    fail "man cannot show the manual page:" $'\n' "$page"
  grep -q '^NAME' <<<"$page" && grep -q 'nubivent - ' <<<"$page" ||
    fail "the manual page has no name line for nubivent"
  options=$("$dir/$bindir/nubivent" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "the installed program's --help lists no options"
  for option in $options; do
    grep -q -- "$option" <<<"$page" || fail "the manual page does not describe $option"
  done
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
