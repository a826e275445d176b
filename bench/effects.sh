#!/usr/bin/env bash
# What the blur, the glow, the bloom (pre-pass and fullscreen) and ten flares each add to the
# frame time of the drawing benchmark scene (150 lit, textured tori, the camera turning),
# against floors measured in the same run: the scene drawn once more at the effect texture's
# size (512), and a window-sized copy plus a window-sized quad in plain GL. One process,
# pinned to one CPU, times every configuration in turn for ROUNDS rounds and prints medians.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-20}
rounds=${ROUNDS:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/make_demo_data "$data"
taskset -c 0 build/bench/effects_bench "$data" "$frames" "$rounds"
