#!/usr/bin/env bash
# Renders to texture every frame in the benchmark scene (150 lit, textured tori, camera
# still): a planar render and a cube-map render, each against its floor measured in the same
# process, interleaved round by round: the frame alone plus the scene drawn once more
# (planar) or six more times (cube map) at the target's size, without the render's own work.
# Pinned to one CPU; medians of ROUNDS rounds of FRAMES frames.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-10}
rounds=${ROUNDS:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/make_demo_data "$data"

line=$(taskset -c 0 build/bench/texgfx_bench "$data" "$frames" "$rounds")
field() { echo "$line" | awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }
scene=$(field scene) planar=$(field planar) cube=$(field cube)
planarFloor=$(echo "$scene + $(field draw-once)" | bc -l) cubeFloor=$(echo "$scene + $(field draw-six)" | bc -l)
echo "window 1200 x 800, $(field samples) samples asked (llvmpipe gives 4; the renders and floors draw without), trilinear filtering without anisotropy,"
echo "150 objects x 2304 triangles, 2 point lights, camera still, targets $(field side) x $(field side), $frames frames, $rounds rounds"
printf 'scene alone %.1f ms/frame (%s triangles drawn; with the planar render %s, with the cube map %s)\n' \
  "$scene" "$(field scene-triangles)" "$(field planar-triangles)" "$(field cube-triangles)"
printf 'planar render every frame %.1f ms/frame, floor (scene once more at the target size) %.1f ms, ratio %.3f (target <= 1.2)\n' \
  "$planar" "$planarFloor" "$(echo "$planar / $planarFloor" | bc -l)"
printf 'cube-map render every frame %.1f ms/frame, floor (scene six more times at the face size) %.1f ms, ratio %.3f (target <= 1.2)\n' \
  "$cube" "$cubeFloor" "$(echo "$cube / $cubeFloor" | bc -l)"
