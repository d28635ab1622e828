#!/usr/bin/env bash
# Installs the build to a temporary prefix: the tree must hold exactly the
# program, its data, the bin link, the menu entry, the metainfo and the icon,
# all of them in the install manifest, and the validators must accept the
# desktop files. The installed program is started through its bin/ symlink
# from another folder: it must find its data and end with status 0 on Escape.
# The uninstall target must then leave nothing behind. The same again under
# DESTDIR, installed twice over, beside folders that were there before the
# install and must stay, after an install under another DESTDIR, and with
# other programs' files put into folders that the install made; an uninstall
# under a DESTDIR that is not the install's must refuse. Runs on a display of
# its own.
#
#   install-test.sh BUILD BINDIR PROGRAMDIR DATADIR DOCDIR MANDIR
#   (folders relative to the prefix)
set -euo pipefail
build=$1 bindir=$2 programdir=$3 datadir=$4 docdir=$5 mandir=$6
source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
manifest=$build/install_manifest.txt

prefix=$work/prefix
mkdir -p "$prefix" "$work/elsewhere"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
check_tree "$prefix"
check_manifest "$manifest" "$prefix"

run_to_escape "$work/elsewhere" "$prefix/$bindir/nubivent"

cmake --build "$build" --target uninstall >"$work/uninstall.log" ||
  { cat "$work/uninstall.log" >&2; fail "the uninstall target failed"; }
[ -d "$prefix" ] || fail "the uninstall removed the prefix, which was there before the install"
left=$(cd "$prefix" && find . -mindepth 1)
[ -z "$left" ] || fail "the uninstall left in the prefix:" $'\n' "$left"

# A staged install into /usr. An empty bin folder and another program's menu
# entry were there before; the uninstall must keep both and remove the rest.
# The folders that an install into another, empty staging tree made just
# before are no folders of this one's.
DESTDIR=$work/other cmake --install "$build" --prefix /usr >"$work/install.log"
root=$work/root
mkdir -p "$root/usr/$bindir" "$root/usr/$datadir/applications"
touch "$root/usr/$datadir/applications/other.desktop"
before=$(cd "$root" && find . -mindepth 1 | sort)
for _ in 1 2; do
  DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
done
diff <(expected_paths) \
     <(list_files "$root/usr" | grep -vx "$datadir/applications/other.desktop") >&2 ||
  fail "the staged install does not hold what it should (< missing, > not expected)"
check_manifest "$manifest" /usr
report=$(appstreamcli validate-tree --no-net "$root" 2>&1) ||
  fail "appstreamcli rejects the staged tree:" $'\n' "$report"

# A file that another program put into a folder this install made keeps that
# folder, even a hidden one (KDE's file manager leaves a .directory). So does
# one two levels further down: the install made the icon theme's folder for
# its own icon's size, and another program's icon of another size, in
# folders of its own there, leaves the theme's folder holding no file, only
# folders; it must stay, with them and the icon in them.
touch "$root/usr/$datadir/metainfo/.directory"
theme=usr/$datadir/icons/hicolor
mkdir -p "$root/$theme/48x48/apps"
touch "$root/$theme/48x48/apps/other.png"
after=$(printf '%s\n' "$before" "./usr/$datadir/metainfo" "./usr/$datadir/metainfo/.directory" \
  "./usr/$datadir/icons" "./$theme" "./$theme/48x48" "./$theme/48x48/apps" \
  "./$theme/48x48/apps/other.png" | sort)

# Under another DESTDIR, where the same paths are taken, it must refuse.
mkdir -p "$work/wrong/usr/$bindir"
touch "$work/wrong/usr/$bindir/nubivent"
staged=$(cd "$root" && find . | sort)
if DESTDIR=$work/wrong cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
  fail "the uninstall went ahead under another DESTDIR than the install's"
fi
[ -e "$work/wrong/usr/$bindir/nubivent" ] && [ "$(cd "$root" && find . | sort)" = "$staged" ] ||
  fail "the uninstall under another DESTDIR removed files"

DESTDIR=$root cmake --build "$build" --target uninstall >"$work/uninstall.log" ||
  { cat "$work/uninstall.log" >&2; fail "the staged uninstall failed"; }
diff <(echo "$after") <(cd "$root" && find . -mindepth 1 | sort) >&2 ||
  fail "the staged uninstall did not leave only what others put there (< gone, > left)"

echo "installed, ran from another folder with status 0, validated and uninstalled, also under DESTDIR"
