#!/usr/bin/env bash
# Makes the Debian package from the build with cpack, into a scratch folder,
# and checks its control fields, its listing and, unpacked into a scratch
# root, the same tree as an install: the validators on the menu entry and the
# metainfo, and the program started from the menu entry's Exec line, from
# another folder, ended with Escape. apt must be able to resolve the
# package's dependencies, and lintian must find no error and no warning. Runs
# on a display of its own.
#
#   package-test.sh BUILD VERSION BINDIR PROGRAMDIR DATADIR DOCDIR MANDIR
#   (folders relative to the prefix)
set -euo pipefail
build=$1 version=$2 bindir=$3 programdir=$4 datadir=$5 docdir=$6 mandir=$7
source "$(dirname "$0")/checks.sh"
# lintian's overrides for the package, beside what an install puts there.
packageOnly=(share/lintian/overrides/nubivent)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Made as a developer makes it, without a time given from outside.
unset SOURCE_DATE_EPOCH

# The packager installs into a staging folder; what the build folder knows of
# the last real install (which the uninstall target reads) must not change.
records=("$build/install_manifest.txt" "$build/install_folders.txt")
recordsBefore=$(md5sum "${records[@]}" 2>&1 || true)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
[ "$(md5sum "${records[@]}" 2>&1 || true)" = "$recordsBefore" ] ||
  fail "making the package changed the build's record of the last install"

debs=("$work/out"/nubivent_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single nubivent_*.deb"
deb=${debs[0]}

# What Debian's own checks say of the package: no error and no warning. (The
# tags it overrides are explained in the overrides it ships.) lintian says
# on standard error that it would rather not run as root, which tells nothing
# of the package.
if ! verdict=$(lintian --fail-on error,warning "$deb" 2>"$work/lintian.err"); then
  fail "lintian finds errors or warnings in the package:" $'\n' "$verdict" $'\n' \
    "$(grep -v 'running with root privileges' "$work/lintian.err")"
fi

field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package nubivent" "Version $version" "Section graphics" \
                "Architecture $(dpkg --print-architecture)"; do
  name=${expected%% *} value=${expected#* }
  [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', not '$value'"
done
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the Description has no long part"

# The names in a relation field, each alternative on a line of its own.
names() { field "$1" | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$'; }
# Found by dpkg-shlibdeps from what the program links ...
for name in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libepoxy0 libglu1-mesa \
            libjpeg62-turbo libx11-6 libxcb1; do
  names Depends | grep -qx "$name" || fail "Depends does not name $name: $(field Depends)"
done
# ... and what the source package's binary names by hand for what the
# program only loads at run time, so that the two packages agree.
control=$(dirname "$0")/../../debian/control
for name in $(sed -n '/^Package: nubivent$/,/^$/p' "$control" | grep -v '^#' |
                sed -n '/^Depends:/,/^[^ ]/p' | sed '1s/^Depends://; /^[^ ]/d' | tr ',' '\n' |
                sed 's/(.*)//; s/[[:space:]]//g' | grep -v -e '^$' -e '^\$'); do
  names Depends | grep -qx "$name" || fail "Depends does not name $name, as debian/control does"
done
[ -z "$(field Recommends)" ] || fail "Recommends names '$(field Recommends)': what the program loads is a dependency"

# Made again, with no SOURCE_DATE_EPOCH and at another time, the package is
# the same bytes.
until [ "$(date +%s)" -gt "$(stat -c %Y "${debs[0]}")" ]; do sleep 0.2; done
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack-again.log" 2>&1 ||
  { cat "$work/cpack-again.log" >&2; fail "cpack failed the second time"; }
cmp -s "${debs[0]}" "$work/again/$(basename "${debs[0]}")" ||
  fail "two packages of one build differ: $(md5sum "${debs[0]}" "$work/again"/*.deb)"

# Owned by root, and every folder open to all, /usr itself too (the files'
# modes are checked on the unpacked tree below).
listing=$(dpkg-deb -c "$deb")
! grep -v ' root/root ' <<<"$listing" >&2 || fail "paths in the package not owned by root"
! awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' <<<"$listing" | grep . >&2 || fail "folders not open to all"

root=$work/root
dpkg-deb -x "$deb" "$root"
[ "$(ls -A "$root")" = usr ] || fail "the package installs outside /usr: $(ls -A "$root")"
check_tree "$root/usr"
report=$(appstreamcli validate-tree --no-net "$root" 2>&1) ||
  fail "appstreamcli rejects the unpacked package:" $'\n' "$report"
release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' \
  "$root/usr/$datadir/metainfo/$appId.metainfo.xml" | head -n 1)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the package's $version"

# A name that no package has would make apt refuse the install.
simulation=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
  fail "apt cannot resolve the package's dependencies:" $'\n' "$simulation"

exec=$(sed -n 's/^Exec=//p' "$root/usr/$datadir/applications/$appId.desktop")
mkdir -p "$work/elsewhere"
read -r -a command <<<"$exec"
PATH="$root/usr/$bindir:$PATH" run_to_escape "$work/elsewhere" "${command[@]}"

# Every shared object the program loads, on X11 and on Wayland, GL and the
# toolkit's plugins included, belongs to a package that the package's
# Depends lead to: a system that installs nothing else still starts it.
# Each alternative counts as the first of its names that is installed here
# or provided by an installed package, as apt would choose.
dpkg-query -W -f '${db:Status-Status}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  awk -F '\t' '$1 == "installed" { print $2 "\t" $3 "\t" $4 }' >"$work/installed"
awk -F '\t' -v start="$(field Depends)" '
  function bare(name) {
    gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>|[ \t]/, "", name)
    sub(/:.*/, "", name)
    return name
  }
  function follow(relations,   groups, n, i, names, m, j, name, chosen) {
    n = split(relations, groups, ",")
    for (i = 1; i <= n; i++) {
      m = split(groups[i], names, "|")
      chosen = ""
      for (j = 1; j <= m && chosen == ""; j++) {
        name = bare(names[j])
        if (name in depends) chosen = name
        else if (name in provider) chosen = provider[name]
      }
      if (chosen != "" && !(chosen in reached)) { reached[chosen] = 1; queue[++last] = chosen }
    }
  }
  {
    depends[$1] = $3
    n = split($2, provided, ",")
    for (i = 1; i <= n; i++) if (bare(provided[i]) != "") provider[bare(provided[i])] = $1
  }
  END {
    follow(start)
    for (next_ = 1; next_ <= last; next_++) follow(depends[queue[next_]])
    for (name in reached) print name
  }' "$work/installed" | sort >"$work/closure"
# The objects the dynamic loader initialised in the program's own process,
# in a run that ends by itself after its first frame.
loaded() {
  local trace=$work/trace-$1
  shift
  (cd "$work/elsewhere" && PATH="$root/usr/$bindir:$PATH" LD_DEBUG=files LD_DEBUG_OUTPUT="$trace" \
     exec "$@" --frozen-clock --screenshot "$work/loaded.png") >/dev/null 2>&1 &
  local pid=$!
  wait "$pid" || fail "the unpacked program ended with status $? in: $*"
  sed -n 's/^[[:space:]]*[0-9]*:[[:space:]]*calling init: //p' "$trace.$pid" | sort -u
}
sessions=$(dirname "$0")/../hosts/qt/isolated-display.sh
# Opened where they are, and done without where they are not: Qt's X11
# plugin takes the desktop's cursor theme through libXcursor (which brings
# libXrender) and shows X's own pointer without it.
optional='/libXcursor\.so\.1$\|/libXrender\.so\.1$'
{
  loaded x11 nubivent | sed 's/^/x11 /'
  NUBIVENT_TEST_SESSION=wayland "$sessions" bash -c "$(declare -f loaded fail); \
    work='$work' root='$root' bindir='$bindir' loaded wayland nubivent" | sed 's/^/wayland /'
} | grep -v -e " $root/" -e "$optional" >"$work/loaded"
for session in x11 wayland; do
  grep -q "^$session " "$work/loaded" || fail "no shared object was loaded on $session"
done
# The package of each object, whichever of the two names of a merged /usr
# the loader used and dpkg knows it by.
cut -d ' ' -f 2 "$work/loaded" | sort -u |
  awk '{ print; if (sub(/^\/usr\//, "/")) print; else print "/usr" $0 }' >"$work/objects"
# (dpkg -S fails for the names it does not know, one of each pair at least.)
{ xargs dpkg -S <"$work/objects" 2>/dev/null || true; } |
  sed -n 's/^\([^:, ]*\)[^ ]*: \(.*\)$/\1 \2/p' >"$work/owners"
strays=$(awk 'FILENAME == ARGV[1] { owner[$2] = $1; next }
              FILENAME == ARGV[2] { reached[$1] = 1; next }
              { other = $2; if (!sub(/^\/usr\//, "/", other)) other = "/usr" other
                package = ($2 in owner) ? owner[$2] : owner[other]
                if (package == "") print $1 ": " $2 " belongs to no package"
                else if (!(package in reached)) print $1 ": " $2 " is in " package }' \
           "$work/owners" "$work/closure" "$work/loaded" | sort -u)
[ -z "$strays" ] ||
  fail "what the program loads is in packages that its Depends do not lead to:" $'\n' "$strays"

echo "$(basename "$deb"): fields, contents and validators right, started from its menu entry"
