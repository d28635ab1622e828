#!/usr/bin/env bash
# Installs the build to a temporary prefix and starts the installed program
# through its bin/ symlink from another folder: it must find its data and end
# with status 0 on Escape. Runs on an X server of its own.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/nubivent lib/nubivent/nubivent lib/nubivent/font.tga lib/nubivent/font.fnt \
         lib/nubivent/shader/vp.txt lib/nubivent/shader/fp.txt \
         share/applications/nubivent.desktop share/icons/hicolor/scalable/apps/nubivent.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -L "$prefix/bin/nubivent" ] || { echo "bin/nubivent is not a symlink"; exit 1; }

cd "$elsewhere"
"$prefix/bin/nubivent" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ Nubivent Demo$' | head -n 1)
# A start-up failure would show a box over the form; Escape would then close
# only the box and the program would not end.
sleep 1
xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the installed program did not end on Escape"
  kill "$pid"
  exit 1
fi
wait "$pid"
echo "installed program ran from another folder and ended with status 0"
