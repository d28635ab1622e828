#!/usr/bin/env bash
# The Debian source package built and tested as Debian builds and tests it,
# each time in a Debian system of its own that holds nothing but what the
# step needs: a minimal system (debootstrap's minbase) of this machine's
# release, from the mirror that apt uses here.
#
#   scripts/package.sh [STEP]
#
#   base   makes the minimal system once and keeps it in build-package/base;
#          later runs reuse it while the release, the mirror and debootstrap
#          stay the same
#   build  the binary package: the source tree in a copy of the base with the
#          Build-Depends installed (build-package/build-root, kept while they
#          stay the same), dpkg-buildpackage -us -uc -b, which runs the test
#          tiers; then lintian on the package and on the source package, with
#          no error and no warning; the results go to build-package/out/
#   test [PACKAGE.deb]
#          the package's autopkgtest (debian/tests) in a fresh copy of the
#          base, where only the package, what it depends on and what the test
#          itself names are installed: the installed program's first frame on
#          an X server of this machine's, which brings nothing into the
#          testbed, then on one of the testbed's own; of the package built, or
#          of the one named (the one cpack makes, say)
#   all    the default: base, build and test
#
# NUBIVENT_PACKAGE_TESTS chooses the tiers dpkg-buildpackage runs: all (the
# default: the unit, gl and window tiers), unit (the unit tier alone, which
# scripts/test.sh takes to stay in its time) or none (nocheck).
# NUBIVENT_PACKAGE_JOBS sets the build's parallel jobs (default: all cores);
# NUBIVENT_PACKAGE_MAINTAINER="Name <address>" the binary's Maintainer field.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/common.sh

area=$root/build-package
base=$area/base
buildRoot=$area/build-root
testRoot=$area/test-root
out=$area/out
tests=${NUBIVENT_PACKAGE_TESTS:-all}
jobs=${NUBIVENT_PACKAGE_JOBS:-$(nproc)}
# Raised whenever the way the base is made changes, so an older one is not
# reused.
recipe=1

say() { echo "package.sh: $*"; }

case "$tests" in
  all) options="parallel=$jobs" profiles="" ;;
  unit) options="parallel=$jobs" profiles="pkg.nubivent.unit-only" ;;
  none) options="parallel=$jobs nocheck" profiles="nocheck" ;;
  *) say "NUBIVENT_PACKAGE_TESTS is '$tests'; it takes all, unit or none" >&2
     exit 2 ;;
esac

# debootstrap and chroot need root; so does mounting /proc in the systems.
[ "$(id -u)" -eq 0 ] ||
  exec sudo --preserve-env=NUBIVENT_PACKAGE_TESTS,NUBIVENT_PACKAGE_JOBS,NUBIVENT_PACKAGE_MAINTAINER \
    bash "$0" "$@"

# The systems' own /proc and /sys, as Debian's build and test machines give
# them, mounted while a step runs in them and unmounted whatever way the
# script ends.
mounted=()
mountSystem() {
  mkdir -p "$1/proc" "$1/sys"
  mount -t proc proc "$1/proc"
  mounted+=("$1/proc")
  mount -t sysfs -o ro sysfs "$1/sys"
  mounted+=("$1/sys")
  mount --bind /dev/pts "$1/dev/pts"
  mounted+=("$1/dev/pts")
}
unmountAll() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
servers=()
cleanup() {
  unmountAll
  for server in "${servers[@]}"; do
    kill "$server" 2>/dev/null || true
  done
}
trap cleanup EXIT

# Runs a command in one of the systems, with a clean environment.
inRoot() {
  local system=$1
  shift
  chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# apt in a system: no recommends, and dpkg without a sync after every file
# (the systems are thrown away if the machine stops half-way).
aptIn() {
  local system=$1
  shift
  inRoot "$system" apt-get -q -y -o APT::Install-Recommends=false \
    -o Dpkg::Options::=--force-unsafe-io "$@"
}

# Runs a step, saying what it is and how long it took; its output goes to a
# log, whose end is shown when it fails.
step() {
  local name=$1 log=$2 started=$SECONDS
  shift 2
  say "$name ..."
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    say "$name failed; the whole log is ${log#"$root"/}" >&2
    exit 1
  fi
  say "$name: done in $((SECONDS - started)) s"
}

# --- The minimal system ------------------------------------------------------------
# The Debian archives apt reads here, as "URI SUITE COMPONENTS" lines, from
# its own package lists, whichever format its sources are written in.
debianSources() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' 'Origin: Debian' |
    awk '{ key = $1 " " $2; if (!(key in seen)) order[++n] = key; seen[key] = seen[key] " " $3 }
         END { for (i = 1; i <= n; i++) print order[i] seen[order[i]] }'
}

makeBase() {
  local codename sources mirror
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  sources=$(debianSources)
  mirror=$(awk -v suite="$codename" '$2 == suite { print $1; exit }' <<<"$sources")
  [ -n "$mirror" ] || { say "apt reads no Debian archive of $codename here" >&2; exit 1; }
  local key
  key="$codename $mirror debootstrap-$(dpkg-query -W -f='${Version}' debootstrap) r$recipe"
  if [ -f "$base/.complete" ] && [ "$(cat "$base/.complete")" = "$key" ]; then
    say "reusing the minimal $codename system in build-package/base"
    return
  fi
  rm -rf "$base"
  mkdir -p "$area"
  step "a minimal $codename system from $mirror (debootstrap)" "$area/debootstrap.log" \
    debootstrap --variant=minbase --components=main \
      --keyring=/usr/share/keyrings/debian-archive-keyring.gpg "$codename" "$base" "$mirror"
  # The same archives as apt here, the updates and the security archive too.
  : >"$base/etc/apt/sources.list"
  while read -r uri suite components; do
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite $components"
  done <<<"$sources" >"$base/etc/apt/sources.list.d/debian.list"
  mountSystem "$base"
  step "the base's package lists" "$area/base-update.log" aptIn "$base" update
  step "the base's updates" "$area/base-upgrade.log" aptIn "$base" dist-upgrade
  inRoot "$base" apt-get clean
  unmountAll
  echo "$key" >"$base/.complete"
}

# --- The binary package --------------------------------------------------------------
# The source tree as the repository holds it (the working copy of every file
# it tracks or would track), without build folders.
exportSource() {
  local into=$1
  rm -rf "$into"
  mkdir -p "$into"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
      [ -e "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf - | tar -xf - -C "$into"
  else
    tar --exclude='./build*' -cf - . | tar -xf - -C "$into"
  fi
}

buildPackage() {
  # The build system is made anew when the Build-Depends or the profile
  # change, so it never holds a package that they do not name.
  local key profileOption=()
  [ -z "$profiles" ] || profileOption=(-P "$profiles")
  key="$(cat "$base/.complete") profiles:$profiles $(sed -n '/^Build-Depends:/,/^$/p' debian/control | md5sum)"
  if [ -f "$buildRoot/.complete" ] && [ "$(cat "$buildRoot/.complete")" = "$key" ]; then
    say "reusing the build system in build-package/build-root"
    exportSource "$buildRoot/build/nubivent"
    mountSystem "$buildRoot"
  else
    rm -rf "$buildRoot"
    cp -a "$base" "$buildRoot"
    rm -f "$buildRoot/.complete"
    exportSource "$buildRoot/build/nubivent"
    mountSystem "$buildRoot"
    step "the Build-Depends in build-package/build-root" "$area/build-depends.log" \
      aptIn "$buildRoot" "${profileOption[@]}" build-dep /build/nubivent
    inRoot "$buildRoot" apt-get clean
    echo "$key" >"$buildRoot/.complete"
  fi
  rm -f "$buildRoot"/build/*.deb "$buildRoot"/build/*.changes "$buildRoot"/build/*.buildinfo \
    "$buildRoot"/build/*.dsc "$buildRoot"/build/*.tar.*
  local maintainer=()
  [ -z "${NUBIVENT_PACKAGE_MAINTAINER:-}" ] ||
    maintainer=("NUBIVENT_PACKAGE_MAINTAINER=$NUBIVENT_PACKAGE_MAINTAINER")
  # Without a network, as Debian's build machines build: nothing is fetched,
  # and the X servers and buses the tests start share no abstract socket with
  # this machine's.
  step "dpkg-buildpackage -us -uc -b (tests: $tests)" "$area/dpkg-buildpackage.log" \
    unshare --net chroot "$buildRoot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="$profiles" \
      "${maintainer[@]}" \
      sh -c 'cd /build/nubivent && dpkg-buildpackage -us -uc -b'
  # The source package too, from a tree as it was before the build, for
  # lintian to judge what it holds.
  exportSource "$buildRoot/build/source/nubivent"
  step "dpkg-source -b" "$area/dpkg-source.log" \
    chroot "$buildRoot" sh -c 'cd /build/source && dpkg-source -b nubivent'
  unmountAll
  rm -rf "$out"
  mkdir -p "$out"
  cp "$buildRoot"/build/*.deb "$buildRoot"/build/*.changes "$buildRoot"/build/*.buildinfo "$out/"
  cp "$buildRoot"/build/source/*.dsc "$buildRoot"/build/source/*.tar.* "$out/"
  rm -rf "$buildRoot/build/source"
  # lintian says on standard error that it would rather not run as root,
  # which tells nothing of the package.
  local verdict
  if ! verdict=$(lintian --fail-on error,warning "$out"/*.changes "$out"/*.dsc 2>"$out/lintian.err"); then
    echo "$verdict" >&2
    grep -v 'running with root privileges' "$out/lintian.err" >&2 || true
    say "lintian finds errors or warnings" >&2
    exit 1
  fi
  echo "$verdict" >"$out/lintian.log"
  say "lintian: no error and no warning${verdict:+ ($(wc -l <<<"$verdict") other tags, in build-package/out/lintian.log)}"
  say "built: $(cd "$out" && echo *.deb)"
}

# --- The package's test --------------------------------------------------------------
testPackage() {
  local deb=${1:-}
  [ -n "$deb" ] || deb=$(ls "$out"/nubivent_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { say "no package in build-package/out: run the build step first" >&2; exit 1; }
  deb=$(realpath "$deb")
  rm -rf "$testRoot"
  cp -a "$base" "$testRoot"
  rm -f "$testRoot/.complete"
  mountSystem "$testRoot"
  # The display from outside the testbed: an X server of this machine's, on
  # a display number it picks itself, reached from the testbed through the
  # abstract socket the two share.
  local displayFile=$area/display
  : >"$displayFile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayFile" >"$area/xvfb.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do
    [ -s "$displayFile" ] && break
    sleep 0.1
  done
  [ -s "$displayFile" ] || { say "the X server did not start: $(cat "$area/xvfb.log")" >&2; exit 1; }
  local display
  display=:$(cat "$displayFile")
  exportSource "$area/source"
  rm -rf "$out/autopkgtest"
  step "autopkgtest in build-package/test-root (DISPLAY=$display from this machine)" \
    "$area/autopkgtest.log" \
    autopkgtest --output-dir "$out/autopkgtest" --env=DISPLAY="$display" \
      "$deb" "$area/source/" -- chroot "$testRoot"
  grep -E '^(first-frame|first-frame-on-xvfb) ' "$area/autopkgtest.log" | sed 's/^/  /'
}

case "${1:-all}" in
  base) makeBase ;;
  build) makeBase
         buildPackage ;;
  test) makeBase
        testPackage "${2:-}" ;;
  all) makeBase
       buildPackage
       testPackage ;;
  -h | --help) sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" ;;
  *) sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2
     exit 2 ;;
esac
