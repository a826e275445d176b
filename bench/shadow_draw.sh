#!/usr/bin/env bash
# Stencil shadows: frame time of a lit floor and 20 tori of 2000 triangles, each casting a
# shadow from one point light, with the light still and moving every frame, drawn by the
# engine and by Irrlicht 1.8's shadow volume nodes in depth-pass mode under the same X server
# and llvmpipe; runs interleaved, medians of ROUNDS rounds. Then the neighbour build of a
# 100,000-triangle mesh against computing its face normals, pinned to one CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-60}
rounds=${ROUNDS:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/make_shadow_scene "$data"

source bench/lib/stats.sh
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }
med() { printf '%s\n' "$@" | median; }

names=(still moving plainstill plainmoving builds)
declare -A ours peer
peerFound=0
[ -x build/bench/irrlicht_shadow ] && peerFound=1
for ((i = 0; i < rounds; i++)); do
  line=$(build/bench/shadow_bench frames "$data" "$frames")
  for n in "${names[@]}"; do ours[$n]+=" $(echo "$line" | field "$n")"; done
  oursTriangles=$(echo "$line" | field triangles)
  oursSamples=$(echo "$line" | field samples)
  if [ $peerFound = 1 ]; then
    line=$(build/bench/irrlicht_shadow "$data" "$frames" 2>/dev/null | tail -n 1)
    for n in still moving plainstill plainmoving; do peer[$n]+=" $(echo "$line" | field "$n")"; done
    peerTriangles=$(echo "$line" | field triangles)
    peerSamples=$(echo "$line" | field samples)
  fi
done
declare -A o p
for n in "${names[@]}"; do o[$n]=$(med ${ours[$n]}); done
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), floor of 1152 and 20 tori of 2000 triangles,"
echo "one point light, volumes about 1000 units long, $frames frames, $rounds rounds, medians"
if [ $peerFound = 1 ]; then
  for n in still moving plainstill plainmoving; do p[$n]=$(med ${peer[$n]}); done
  printf 'light still:  engine %.1f ms/frame, Irrlicht %.1f ms/frame, ratio %.3f (target <= 1)\n' \
    "${o[still]}" "${p[still]}" "$(echo "${o[still]} / ${p[still]}" | bc -l)"
  printf 'light moving: engine %.1f ms/frame, Irrlicht %.1f ms/frame, ratio %.3f (target <= 1)\n' \
    "${o[moving]}" "${p[moving]}" "$(echo "${o[moving]} / ${p[moving]}" | bc -l)"
  printf 'without shadows: engine %.1f / %.1f ms (still / moving), Irrlicht %.1f / %.1f ms\n' \
    "${o[plainstill]}" "${o[plainmoving]}" "${p[plainstill]}" "${p[plainmoving]}"
  echo "triangles of the last frame: engine $oursTriangles (volume quads count 2), Irrlicht $peerTriangles (volumes not counted)"
  echo "samples per pixel: engine $oursSamples, Irrlicht $peerSamples"
else
  echo "Irrlicht not installed (scripts/bench.sh installs it)"
  printf 'engine: %.1f ms/frame with the light still, %.1f moving\n' "${o[still]}" "${o[moving]}"
fi
printf 'where the engine'"'"'s frame goes: scene without shadows %.1f ms (%.1f with the light moving: culling again),\n' \
  "${o[plainstill]}" "${o[plainmoving]}"
printf '  shadow volumes and shade %.1f ms, recording the 20 volumes %.1f ms when the light moves\n' \
  "$(echo "${o[still]} - ${o[plainstill]}" | bc -l)" "${o[builds]}"

nb=() nn=()
for ((i = 0; i < rounds; i++)); do
  line=$(taskset -c 0 build/bench/shadow_bench neighbours 5)
  nb+=("$(echo "$line" | field neighbours)")
  nn+=("$(echo "$line" | field normals)")
done
b=$(med "${nb[@]}")
n=$(med "${nn[@]}")
printf 'neighbours of a 100,000-triangle mesh: %.1f ms (target < 100), %.2f times its face normals (%.1f ms); after a warm-up, one CPU\n' \
  "$b" "$(echo "$b / $n" | bc -l)" "$n"
