#!/usr/bin/env bash
# Makes the reference images anew: the frozen-clock frame of each model (sky,
# quad, torus) at the start settings, the image area above the panels, drawn
# by Mesa's llvmpipe through the demo's own rules in a window-less context
# (the gl tier's reference test, told to write instead of compare):
#   data/references/MODEL-800x680.png    installed with the program; what
#                                        --validate compares with
#   tests/references/MODEL-400x340.png   for the drivers too slow for the
#                                        large size in the tests
# Open every image it writes and look at it before it is committed: the
# tests take whatever is there as right.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target gl_app
for size in 800x680:data/references 400x340:tests/references; do
  folder=$PWD/${size#*:}
  mkdir -p "$folder"
  NUBIVENT_WRITE_REFERENCES=$folder GALLIUM_DRIVER=llvmpipe \
    build/tests/gl_app --gtest_filter="Sizes/ReferenceFramesGL.*/${size%%:*}"
  ls -l "$folder"
done
