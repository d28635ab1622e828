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
            libjpeg62-turbo libx11-6 libxcb1 \
            qt6-qpa-plugins libgl1-mesa-dri fonts-dejavu-core; do
  # ... and named by hand for what it only loads at run time.
  names Depends | grep -qx "$name" || fail "Depends does not name $name: $(field Depends)"
done
names Recommends | grep -qx qt6-wayland || fail "Recommends does not name qt6-wayland"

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

echo "$(basename "$deb"): fields, contents and validators right, started from its menu entry"
