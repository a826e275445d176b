#!/usr/bin/env bash
# Frame time of the drawing benchmark's two scenes, drawn by the engine and by Irrlicht 1.8's
# OpenGL driver under the same X server and llvmpipe: 150 lit, textured tori of 2304
# triangles, two lights, the camera turning every frame (trilinear filtering); and 150 lit,
# textured spheres of 3,200 triangles, one light, the camera still, every sphere in view and
# each row hiding part of the next (bilinear mip-mapped filtering). Runs interleaved, medians
# of ROUNDS rounds, wall and CPU time (every thread of the process, the software renderer's
# included).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-60}
rounds=${ROUNDS:-5}
if [ ! -x build/bench/irrlicht_scene ]; then
  echo "Irrlicht not installed (scripts/bench.sh installs it)"
  exit 0
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/make_demo_data "$data"
build/tools/make_sphere_scene "$data"

source bench/lib/stats.sh
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }
med() { printf '%s\n' "$@" | median; }
ratio() { echo "$1 / $2" | bc -l; }

declare -A ours peer
oursTriangles="" peerTriangles="" oursSphereTriangles="" peerSphereTriangles=""
for ((i = 0; i < rounds; i++)); do
  line=$(build/bench/scene_bench "$data" "$frames")
  for n in turning cputurning still culling; do ours[$n]+=" $(echo "$line" | field $n)"; done
  oursTriangles=$(echo "$line" | field triangles)
  line=$(build/bench/irrlicht_scene "$data" "$frames" 2>/dev/null | tail -n 1)
  for n in turning cputurning; do peer[$n]+=" $(echo "$line" | field $n)"; done
  peerTriangles=$(echo "$line" | field triangles)
  line=$(build/bench/scene_bench --spheres "$data" "$frames")
  for n in still cpustill; do ours[sphere$n]+=" $(echo "$line" | field $n)"; done
  oursSphereTriangles=$(echo "$line" | field triangles)
  line=$(build/bench/irrlicht_scene --spheres "$data" "$frames" 2>/dev/null | tail -n 1)
  for n in still cpustill; do peer[sphere$n]+=" $(echo "$line" | field $n)"; done
  peerSphereTriangles=$(echo "$line" | field triangles)
done
declare -A o p
for n in "${!ours[@]}"; do o[$n]=$(med ${ours[$n]}); done
for n in "${!peer[@]}"; do p[$n]=$(med ${peer[$n]}); done
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), $frames frames, $rounds rounds, medians;"
echo "ms per frame, wall (CPU of every thread of the process)"
printf 'turning tori (150 x 2304 triangles, 2 lights, trilinear, 0.6 degrees a frame): engine %.1f (%.1f), Irrlicht %.1f (%.1f), ratio %.3f (%.3f) (target <= 0.7)\n' \
  "${o[turning]}" "${o[cputurning]}" "${p[turning]}" "${p[cputurning]}" \
  "$(ratio "${o[turning]}" "${p[turning]}")" "$(ratio "${o[cputurning]}" "${p[cputurning]}")"
printf 'still spheres (150 x 3200 triangles, 1 light, bilinear mip-mapped, all in view, rows overlapping): engine %.1f (%.1f), Irrlicht %.1f (%.1f), ratio %.3f (%.3f) (target <= 0.7)\n' \
  "${o[spherestill]}" "${o[spherecpustill]}" "${p[spherestill]}" "${p[spherecpustill]}" \
  "$(ratio "${o[spherestill]}" "${p[spherestill]}")" "$(ratio "${o[spherecpustill]}" "${p[spherecpustill]}")"
table_row "turning tori, frame (Irrlicht)" "${o[turning]}" "${p[turning]}" ms "<= 0.7"
table_row "still spheres, frame (Irrlicht)" "${o[spherestill]}" "${p[spherestill]}" ms "<= 0.7"
echo "triangles drawn in the last frame: tori engine $oursTriangles, Irrlicht $peerTriangles; spheres engine $oursSphereTriangles, Irrlicht $peerSphereTriangles"
printf 'where the engine'"'"'s turning frame goes: %.1f ms with the camera still (drawing only), %.2f ms culling and index uploads\n' \
  "${o[still]}" "${o[culling]}"
