#!/usr/bin/env bash
# Makes the demo's data folder Data/: the meshes and images of build/tools/make_demo_data, and
# the corner baked by the engine's own light-map baker (corner.gfx and its light maps
# corner_GS_lite.png) in a scene of its own, run under a virtual display.
# Needs the program and the tools built (bash scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bake=$(mktemp -d)
trap 'rm -rf "$bake"' EXIT
build/tools/make_demo_data Data
build/tools/make_demo_data --bake "$bake"
build/tools/make_lambert --out "$bake"
bash scripts/with_display.sh build/tessary --batch --data "$bake"
cp "$bake"/corner.gfx "$bake"/corner_*_lite.png Data/
