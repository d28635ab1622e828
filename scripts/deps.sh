#!/usr/bin/env bash
# Installs the Debian packages that one use of the repository needs, and only
# the ones that dpkg does not already report as installed, so a second run
# does not touch the network.
#
#   scripts/deps.sh GROUP...
#
#   run       build the program and run it, also where there is no display
#             (an Xvfb server, where the program takes its own screenshot)
#   test      run's, and what the test tiers, the sanitizer stage, the fuzz
#             smoke and the install and package tests use
#   bench     the program's, an X server, Google Benchmark, and weston with
#             what the bare Wayland loop is built from
#   fuzz      the build's, and clang with its fuzzer and sanitizer runtimes
#   soak      the program's and an X server
#   valgrind  soak's, and valgrind
#   tools     the build's, and what the font generator reads
#   package   the build's, and what the Debian package takes: file and
#             dpkg-dev, which cpack runs to find the library dependencies,
#             lintian, and for scripts/package.sh debootstrap and
#             autopkgtest, with an X server for the installed program
#   windows   the Windows cross-build (MinGW-w64 with POSIX threads, and what
#             the three libraries built from Debian's sources need), wine on
#             an X server to run it, NSIS for the installer, and what draws
#             the icon and reads the screen in the tests (librsvg, ImageMagick)
set -euo pipefail

# Build tools and the libraries the program is built against; the compiler
# is GCC but for the fuzz build, which is clang's. stb's header-only image
# writer encodes the screenshot. help2man makes the manual page from the
# built program's --help, dpkg-buildflags (dpkg-dev) gives the release build
# Debian's hardening flags, and rsvg-convert (librsvg2-bin) draws the window
# icon's pictures from the SVG. The Wayland client library asks the
# compositor, before the toolkit starts, whether it draws title bars.
build=(
  cmake ninja-build pkg-config help2man dpkg-dev librsvg2-bin
  qt6-base-dev libepoxy-dev libglu1-mesa-dev libgl-dev libx11-dev libxcb1-dev libstb-dev
  libjpeg62-turbo-dev libwayland-dev
)
# What the program loads at run time and no library pulls in (the package
# names the same, debian/control): Qt's Wayland plugin (its X11 one comes
# with libqt6gui6), libGL and libEGL, which libepoxy opens itself, Mesa's
# GLX, EGL and driver side (llvmpipe where there is no GPU), and a font for
# the panel captions.
runtime=(
  qt6-wayland libgl1 libegl1 libglx-mesa0 libegl-mesa0 libgl1-mesa-dri fonts-dejavu-core
)
# An X server for a machine with no display, and what sends it keys.
xserver=(xvfb xdotool)
# xvfb-run, with which run.sh shows the demo where there is no display, needs
# xauth; the program takes the screenshot itself.
screenshot=(xauth)
# libFuzzer and the sanitizers' runtime come with clang's runtime package,
# which clang itself only recommends.
fuzz=(clang libclang-rt-14-dev)
# GoogleTest, the gl tier's EGL, libpng to read the screenshot back with
# another decoder than the one that wrote it, Wayland sessions for the
# windowed tests, German and French locales (decimal commas), and the package
# test's tools: the validators, file, which cpack runs beside dpkg-shlibdeps
# to find the package's library dependencies, and lintian; man (man-db),
# which shows the manual page; clang-format, which checks the layout of the
# sources; and Mesa's Vulkan drivers, for the driver stage's zink (OpenGL
# drawn through Vulkan on lavapipe), beside softpipe and llvmpipe.
tests=(
  libgtest-dev libgmock-dev libegl-dev libpng-dev weston locales
  desktop-file-utils appstream file lintian man-db clang-format mesa-vulkan-drivers
)
# The desktops the window tests read the display back on, beside weston:
# openbox on the X server (xprop tells when it manages the screen), GNOME's
# mutter and KDE's KWin with its window decoration, both with a session bus,
# the Wayland client library the screenshots of weston are taken with, and
# Qt's GTK platform theme, which brings a GNOME desktop's colours and dialogs.
desktops=(openbox x11-utils mutter kwin-wayland kwin-style-breeze dbus libwayland-dev
          qt6-gtk-platformtheme)

# The Debian package: cpack runs dpkg-shlibdeps (dpkg-dev, in the build's
# list) and file, which picks the programs out for it; lintian judges the
# package. scripts/package.sh builds the source package in a Debian chroot
# that debootstrap makes and runs its autopkgtest there, on an X server of
# this machine's (xauth for xvfb-run), so that the test's own X server does
# not bring the OpenGL libraries that the package must name itself.
packaging=(file lintian debootstrap autopkgtest xvfb xauth)

# The bare Wayland loop of the benchmarks: the client and EGL headers, the
# protocol descriptions its xdg-shell code is generated from (the scanner
# comes with the headers), and the compositor it runs under.
benchWayland=(libwayland-dev wayland-protocols libegl-dev weston)
# The session bus the start-up rows run with, as on a desktop.
benchBus=(dbus)

# The Windows build: the compilers of the POSIX thread model (the default
# names are the Win32 model's, whose C++ library has no std::mutex), NASM for
# libjpeg-turbo's SIMD code, meson for libepoxy, GoogleTest's sources, the
# libraries packaged for MinGW as they are, NSIS for the installer, and jq,
# which reads the program's JSON back in its tests.
windows=(
  cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix nasm meson googletest
  libz-mingw-w64-dev libstb-dev nsis librsvg2-bin imagemagick jq
)
# wine and what it only recommends but loads to draw with OpenGL on an X
# server: the GLVND loader and Mesa's drivers, and the X extensions its
# display driver opens.
wine=(
  wine64 wine libgl1 libglx-mesa0 libgl1-mesa-dri libxrandr2 libxrender1 libxi6 libxcursor1
  libxcomposite1 libxinerama1 libxxf86vm1 libxfixes3
)

packages=()
[ $# -gt 0 ] || { sed -n '6,/^set -/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
for group in "$@"; do
  case "$group" in
    run) packages+=(g++ "${build[@]}" "${runtime[@]}" xvfb "${screenshot[@]}") ;;
    test) packages+=(g++ "${build[@]}" "${runtime[@]}" "${xserver[@]}" "${screenshot[@]}"
                     "${fuzz[@]}" "${tests[@]}" "${desktops[@]}" "${packaging[@]}") ;;
    bench) packages+=(g++ "${build[@]}" "${runtime[@]}" "${xserver[@]}" libbenchmark-dev
                      "${benchWayland[@]}" "${benchBus[@]}") ;;
    fuzz) packages+=("${build[@]}" "${fuzz[@]}") ;;
    soak) packages+=(g++ "${build[@]}" "${runtime[@]}" "${xserver[@]}") ;;
    valgrind) packages+=(g++ "${build[@]}" "${runtime[@]}" "${xserver[@]}" valgrind) ;;
    # fc-match (fontconfig) finds the font file for the generator.
    tools) packages+=(g++ "${build[@]}" libfreetype-dev fonts-dejavu-core fontconfig) ;;
    package) packages+=(g++ "${build[@]}" "${packaging[@]}") ;;
    windows) packages+=("${windows[@]}" "${wine[@]}" "${xserver[@]}") ;;
    *) echo "unknown group '$group'; groups: run test bench fuzz soak valgrind tools package" \
            "windows" >&2
       exit 2 ;;
  esac
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps.sh ($*): installing ${#missing[@]} missing packages and what they need:"
  printf '  %s\n' "${missing[@]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Locales whose decimal separator is a comma: the heads-up text follows
# them, the report and its JSON do not.
if printf '%s\n' "$@" | grep -qx test; then
  for locale in de_DE fr_FR; do
    if ! locale -a 2>/dev/null | grep -qi "^$locale\.utf-\?8\$"; then
      echo "deps.sh: making the $locale.UTF-8 locale"
      "${sudo[@]}" localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    fi
  done
fi
