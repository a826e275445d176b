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

frameNames=(still moving plainstill plainmoving cpustill cpumoving cpuplainstill cpuplainmoving)
names=("${frameNames[@]}" builds)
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
    for n in "${frameNames[@]}"; do peer[$n]+=" $(echo "$line" | field "$n")"; done
    peerTriangles=$(echo "$line" | field triangles)
    peerSamples=$(echo "$line" | field samples)
  fi
done
declare -A o p
for n in "${names[@]}"; do o[$n]=$(med ${ours[$n]}); done
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), floor of 1152 and 20 tori of 2000 triangles,"
echo "one point light, volumes about 1000 units long, $frames frames, $rounds rounds, medians"
ratio() { echo "$1 / $2" | bc -l; }
if [ $peerFound = 1 ]; then
  for n in "${frameNames[@]}"; do p[$n]=$(med ${peer[$n]}); done
  echo "ms per frame, wall (CPU of every thread of the process, the renderer's included)"
  for n in still moving; do
    printf 'light %-7s engine %.1f (%.1f), Irrlicht %.1f (%.1f), ratio %.3f (%.3f) (target <= 1)\n' "$n:" \
      "${o[$n]}" "${o[cpu$n]}" "${p[$n]}" "${p[cpu$n]}" "$(ratio "${o[$n]}" "${p[$n]}")" "$(ratio "${o[cpu$n]}" "${p[cpu$n]}")"
  done
  for n in still moving; do table_row "shadows, light $n, frame (Irrlicht)" "${o[$n]}" "${p[$n]}" ms "<= 1.0"; done
  printf 'without shadows: engine %.1f / %.1f (%.1f / %.1f) still / moving, Irrlicht %.1f / %.1f (%.1f / %.1f)\n' \
    "${o[plainstill]}" "${o[plainmoving]}" "${o[cpuplainstill]}" "${o[cpuplainmoving]}" \
    "${p[plainstill]}" "${p[plainmoving]}" "${p[cpuplainstill]}" "${p[cpuplainmoving]}"
  printf 'shadow volumes and shade, light still: engine %.1f (%.1f), Irrlicht %.1f (%.1f)\n' \
    "$(echo "${o[still]} - ${o[plainstill]}" | bc -l)" "$(echo "${o[cpustill]} - ${o[cpuplainstill]}" | bc -l)" \
    "$(echo "${p[still]} - ${p[plainstill]}" | bc -l)" "$(echo "${p[cpustill]} - ${p[cpuplainstill]}" | bc -l)"
  echo "triangles of the last frame: engine $oursTriangles (volume quads count 2), Irrlicht $peerTriangles (volumes not counted)"
  echo "samples per pixel: engine $oursSamples, Irrlicht $peerSamples"
else
  echo "Irrlicht not installed (scripts/bench.sh installs it)"
  printf 'engine: %.1f ms/frame with the light still, %.1f moving, %.1f without shadows\n' "${o[still]}" "${o[moving]}" \
    "${o[plainstill]}"
fi
printf 'a moving light makes the engine cull again (%.1f ms more without shadows) and record the 20 volumes (%.1f ms)\n' \
  "$(echo "${o[plainmoving]} - ${o[plainstill]}" | bc -l)" "${o[builds]}"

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
