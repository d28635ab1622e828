#!/usr/bin/env bash
# The layers as the folders show them (docs/architecture.md):
# - the toolkit (Qt) is included only by its host, hosts/qt/, and by that
#   host's tests and benchmark loops (tests/hosts/qt/, bench/qt/);
# - the frame, the rules and what lies below them include no window system
#   either (X11, xcb, Wayland, GLX, EGL), so that any host can carry them;
# - every executable named on the command line links no Qt library at all.
#
#   tests/layers.sh [EXECUTABLE...]
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h' '*.c'
  else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print |
      sed 's|^\./||'
  fi
}

# Qt's headers are <QName>, <QtModule/...>, <QtGlobal> and the lower-case
# <qname.h> forms.
qt='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]|Qt[A-Za-z]*/|q[a-z0-9_]*\.h[>"])'
while IFS= read -r file; do
  case "$file" in hosts/qt/* | tests/hosts/qt/* | bench/qt/*) continue ;; esac
  if grep -nE "$qt" "$file"; then
    echo "layers: $file includes the toolkit outside hosts/qt/" >&2
    failed=1
  fi
done < <(sources)

windowSystem='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](X11/|xcb/|wayland-|epoxy/(egl|glx)\.h|EGL/|GL/glx)'
while IFS= read -r file; do
  case "$file" in core/* | os/* | geometry/* | clouds/* | textures/* | frame/* | app/*) ;;
    *) continue ;;
  esac
  if grep -nE "$windowSystem" "$file"; then
    echo "layers: $file includes a window system below the hosts" >&2
    failed=1
  fi
done < <(sources)

for executable in "$@"; do
  if ! linked=$(ldd "$executable"); then
    echo "layers: cannot list what $executable links" >&2
    failed=1
  elif grep -i 'libQt' <<<"$linked"; then
    echo "layers: $executable links the toolkit" >&2
    failed=1
  fi
done

[ "$failed" -eq 0 ] && echo "layers: the toolkit stays in its host"
exit "$failed"
