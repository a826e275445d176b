#!/usr/bin/env bash
# Frame time of the benchmark scene (150 lit, textured tori of 2304 triangles, two lights, the
# camera turning every frame) drawn by the engine and by Irrlicht 1.8's OpenGL driver under
# the same X server and llvmpipe; runs interleaved, medians of ROUNDS rounds.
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

source bench/lib/stats.sh
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }

ours=() still=() culling=() peer=() oursTriangles="" peerTriangles=""
for ((i = 0; i < rounds; i++)); do
  line=$(build/bench/scene_bench "$data" "$frames")
  ours+=("$(echo "$line" | field turning)")
  still+=("$(echo "$line" | field still)")
  culling+=("$(echo "$line" | field culling)")
  oursTriangles=$(echo "$line" | field triangles)
  line=$(build/bench/irrlicht_scene "$data" "$frames" 2>/dev/null | tail -n 1)
  peer+=("$(echo "$line" | field turning)")
  peerTriangles=$(echo "$line" | field triangles)
done
o=$(printf '%s\n' "${ours[@]}" | median)
s=$(printf '%s\n' "${still[@]}" | median)
c=$(printf '%s\n' "${culling[@]}" | median)
p=$(printf '%s\n' "${peer[@]}" | median)
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), trilinear filtering without anisotropy,"
echo "150 objects x 2304 triangles, 2 point lights, camera turning 0.6 degrees a frame, $frames frames, $rounds rounds"
printf 'engine %.1f ms/frame (%s triangles drawn), Irrlicht %.1f ms/frame (%s triangles drawn), ratio %.3f (target <= 1)\n' \
  "$o" "$oursTriangles" "$p" "$peerTriangles" "$(echo "$o / $p" | bc -l)"
printf 'where the engine'"'"'s frame goes: %.1f ms with the camera still (drawing only), %.2f ms culling and index uploads\n' "$s" "$c"
