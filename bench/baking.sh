#!/usr/bin/env bash
# Bake time of the light-map baking example's room (light maps of 256, views of 64 x 64,
# depth 2) against a minimal GL loop that draws what the sample views show from the same
# sample points into as many views, reading each back on its own; and the bake with one
# read-back per view. One process, pinned to one CPU (the rasterizer's threads with it), times
# the three in turn for ROUNDS rounds after a warm-up bake; medians.
set -euo pipefail
cd "$(dirname "$0")/.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/make_baking_data "$data"
build/tools/make_lambert --out "$data" >/dev/null
# The bakes' progress lines on standard error are left out.
taskset -c 0 build/bench/bake_bench "$data" "${ROUNDS:-5}" 2> >(grep -v "baking light maps" >&2)
