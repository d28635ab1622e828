#!/usr/bin/env bash
# Builds for 64-bit Windows on Debian, with MinGW-w64, and runs what it built
# under wine.
#
#   scripts/windows.sh [STEP]
#
#   deps   the default: installs the packages that are missing
#          (scripts/deps.sh windows), then builds libjpeg-turbo, libepoxy and
#          GoogleTest from Debian's source packages for Windows into
#          build-windows-deps/<their versions>/, which later runs reuse;
#          build-windows-deps/current points at it for cmake/mingw-w64.cmake;
#          then what "build" does
#   build  the program and its tests (cmake --preset windows, build-windows/),
#          then the ZIP and the installer (cpack: NSIS and ZIP) in
#          build-windows/packages/
#   test   runs the Windows tests under wine, on an X server of their own:
#          the unit and gl tiers, the real program and its installer; the
#          program's first frame is compared with the Linux program's, which
#          is built first where build/nubivent is missing
#          (NUBIVENT_LINUX_PROGRAM names another)
#
# NUBIVENT_WINDOWS_JOBS sets the number of parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64.cmake
depsRoot=$root/build-windows-deps
jobs=${NUBIVENT_WINDOWS_JOBS:-$(nproc)}
# Raised whenever the way the libraries are built changes, so that a prefix
# built the old way is not reused.
recipe=1

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

say() { echo "windows.sh: $*"; }

# Runs a step, saying what it is and how long it took; its output goes to a
# log that is shown only when it fails.
step() {
  local name=$1 log=$2 started=$SECONDS
  shift 2
  say "$name ..."
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "$name failed; the whole log is $log" >&2
    exit 1
  fi
  say "$name: done in $((SECONDS - started)) s"
}

# --- Debian's sources ------------------------------------------------------------
# apt-get source needs deb-src entries. Where the machine has none, the ones
# added mirror its Debian entries: the same URIs, suites, components and key.
sourceList=/etc/apt/sources.list.d/nubivent-deb-src.sources
debSrcEntries() {
  [ -f /etc/apt/sources.list.d/debian.sources ] || return 0
  # Stanzas are separated by blank lines; each stanza of binary packages is
  # written again for sources.
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled: *no/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
    /etc/apt/sources.list.d/debian.sources
}
haveDebSrc() {
  grep -qsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}
ensureSources() {
  if ! haveDebSrc; then
    local entries
    entries=$(debSrcEntries)
    if [ -z "$entries" ] && [ -f /etc/apt/sources.list ]; then
      # The one-line format: each deb line again as deb-src.
      sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' /etc/apt/sources.list |
        "${sudo[@]}" tee /etc/apt/sources.list.d/nubivent-deb-src.list >/dev/null
    elif [ -n "$entries" ]; then
      printf '%s\n' "$entries" | "${sudo[@]}" tee "$sourceList" >/dev/null
    else
      say "no Debian entry in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list" \
          "to add the deb-src entries from" >&2
      exit 1
    fi
    say "added deb-src entries for Debian's sources; updating the package lists"
    "${sudo[@]}" apt-get update
  fi
  # Lists that predate the deb-src entries know no source package.
  if ! apt-get source --print-uris -qq libjpeg-turbo >/dev/null 2>&1; then
    "${sudo[@]}" apt-get update
  fi
}

# The version that apt-get source would fetch, read from the package lists
# (no network): the name of its .dsc file.
sourceVersion() {
  apt-get source --print-uris -qq "$1" 2>/dev/null |
    sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n 1
}

# Fetches a source package's upstream tarball into $sources and unpacks it
# into $2. Only the original tarball is needed (the Debian changes are
# packaging), and apt checks it against the lists' checksums. For libepoxy
# the archive has answered 404 for the Debian part, which fails apt-get
# source as a whole though the tarball has come.
fetchSource() {
  local package=$1 into=$2 version tarball
  version=$(sourceVersion "$package")
  tarball=$(apt-get source --print-uris -qq "$package" |
    sed -n "s/^'[^']*' \(${package}_[^ ]*\.orig\.tar\.[a-z0-9]*\) .*/\1/p" | head -n 1)
  [ -n "$tarball" ] || { say "no original tarball listed for $package $version" >&2; return 1; }
  if [ ! -f "$sources/$tarball" ]; then
    (cd "$sources" && apt-get source --download-only -qq "$package" >/dev/null 2>&1) || true
    [ -f "$sources/$tarball" ] || { say "apt-get source brought no $tarball" >&2; return 1; }
  fi
  rm -rf "$into"
  mkdir -p "$into"
  tar -xf "$sources/$tarball" -C "$into" --strip-components=1
}

# --- The libraries, built for Windows ----------------------------------------------
cmakeCross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DNUBIVENT_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

buildJpeg() {
  fetchSource libjpeg-turbo "$work/libjpeg-turbo"
  # Static: only the program uses it. The SIMD code is assembled by NASM.
  cmakeCross -S "$work/libjpeg-turbo" -B "$work/libjpeg-turbo-build" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
  cmake --build "$work/libjpeg-turbo-build" -j "$jobs"
  cmake --install "$work/libjpeg-turbo-build"
}

buildEpoxy() {
  fetchSource libepoxy "$work/libepoxy"
  cat >"$work/meson-cross.ini" <<EOF
[binaries]
c = '$triple-gcc-posix'
cpp = '$triple-g++-posix'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
exe_wrapper = '/usr/lib/wine/wine64'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  # A DLL and no static library: a static libepoxy has no per-thread dispatch
  # storage on Windows (it is set up in the DLL's entry point) and crashes in
  # wglMakeCurrent(NULL), and with a static one beside it a -static link
  # would pick it silently.
  meson setup "$work/libepoxy-build" "$work/libepoxy" --cross-file "$work/meson-cross.ini" \
    --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=shared \
    -Degl=no -Dglx=no -Dx11=false -Dtests=false
  ninja -C "$work/libepoxy-build" -j "$jobs"
  ninja -C "$work/libepoxy-build" install
}

buildGoogleTest() {
  # GoogleTest's sources come with the googletest package.
  cmakeCross -S /usr/src/googletest -B "$work/googletest-build" -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON
  cmake --build "$work/googletest-build" -j "$jobs"
  cmake --install "$work/googletest-build"
}

deps() {
  local started=$SECONDS
  bash scripts/deps.sh windows
  ensureSources

  local jpeg epoxy gtest compiler
  jpeg=$(sourceVersion libjpeg-turbo)
  epoxy=$(sourceVersion libepoxy)
  gtest=$(dpkg-query -W -f='${Version}' googletest)
  compiler=$($triple-g++-posix -dumpfullversion)
  [ -n "$jpeg" ] && [ -n "$epoxy" ] ||
    { say "the package lists name no libjpeg-turbo or libepoxy source" >&2; exit 1; }
  local key="jpeg-$jpeg.epoxy-$epoxy.gtest-$gtest.gcc-$compiler.r$recipe"
  prefix=$depsRoot/$key
  sources=$depsRoot/sources
  work=$depsRoot/work

  if [ -f "$prefix/.complete" ]; then
    say "reusing the libraries in build-windows-deps/$key"
  else
    say "building libjpeg-turbo $jpeg, libepoxy $epoxy and GoogleTest $gtest for Windows" \
        "into build-windows-deps/$key"
    rm -rf "$prefix" "$work"
    mkdir -p "$prefix" "$sources" "$work"
    step "libjpeg-turbo $jpeg (CMake, NASM)" "$work/libjpeg-turbo.log" buildJpeg
    step "libepoxy $epoxy (meson, a DLL)" "$work/libepoxy.log" buildEpoxy
    step "GoogleTest $gtest (CMake)" "$work/googletest.log" buildGoogleTest
    touch "$prefix/.complete"
    rm -rf "$work"
  fi
  ln -sfn "$key" "$depsRoot/current"
  say "dependencies ready in $((SECONDS - started)) s"
}

build() {
  local started=$SECONDS
  [ -f "$depsRoot/current/.complete" ] || deps
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
  step "the ZIP and the installer (cpack)" "$root/build-windows/cpack.log" \
    bash -c 'cd build-windows && cpack -G "NSIS;ZIP" -B packages'
  say "built in $((SECONDS - started)) s: build-windows/nubivent.exe," \
      "build-windows/packages/Nubivent-*-win64.{exe,zip}"
}

runTests() {
  local started=$SECONDS
  [ -f build-windows/build.ninja ] && [ -f "$depsRoot/current/.complete" ] || build
  cmake --build --preset windows -j "$jobs" >/dev/null
  [ -n "$(ls build-windows/packages/Nubivent-*-win64.exe 2>/dev/null)" ] ||
    step "the ZIP and the installer (cpack)" "$root/build-windows/cpack.log" \
      bash -c 'cd build-windows && cpack -G "NSIS;ZIP" -B packages'
  local linux=${NUBIVENT_LINUX_PROGRAM:-$root/build/nubivent}
  if [ -z "${NUBIVENT_LINUX_PROGRAM:-}" ] && [ ! -x "$linux" ]; then
    bash scripts/deps.sh run
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target nubivent
  fi
  NUBIVENT_LINUX_PROGRAM=$linux bash scripts/wine-session.sh build-windows/wine \
    ctest --test-dir build-windows --output-on-failure -j "$jobs" | tee build-windows/ctest.log
  say "tests under wine: done in $((SECONDS - started)) s"
}

case "${1:-deps}" in
  deps) deps
        build ;;
  build) build ;;
  test) runTests ;;
  -h | --help) sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" ;;
  *) sed -n '2,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2
     exit 2 ;;
esac
