#!/usr/bin/env bash
# Regenerates data/font.tga and data/font.fnt from DejaVu Sans.
# Usage: tools/fontgen/make-font.sh PATH-TO-FONTGEN
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH-TO-FONTGEN" >&2
  exit 2
fi
fontgen=$(realpath "$1")
fontFile=$(fc-match -f '%{file}' 'DejaVu Sans')
case "$fontFile" in
  *DejaVuSans.ttf) ;;
  *) echo "DejaVu Sans is not installed (fontconfig offers $fontFile)" >&2; exit 1 ;;
esac
cd "$(dirname "$0")/../.."
"$fontgen" "$fontFile" data
