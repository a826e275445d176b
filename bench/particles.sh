#!/usr/bin/env bash
# Frame time of 32 emitters of 1,000 textured particles (additive, depth-tested, drifting,
# fading) drawn by the engine and by Irrlicht 1.8's particle system scene nodes under the same
# X server and llvmpipe; runs interleaved, medians of ROUNDS rounds. The peer's particle count
# follows its frame time (lives end at the first frame after them), so both programs also
# time their frames without particles, and the script compares the cost per particle drawn.
# Also the engine's cost per particle of one step without drawing, pinned to CPU 0.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-50}
rounds=${ROUNDS:-5}
if [ ! -x build/bench/irrlicht_particles ]; then
  echo "Irrlicht not installed (scripts/bench.sh installs it)"
  exit 0
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/make_particle_data "$data"
cp Data/FONT.png Data/FONT.fnt "$data"  # the font takes texture index 0, as in a real data folder

source bench/lib/stats.sh
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }

# Nanoseconds per particle drawn: the frame less the frame without particles, over the
# particles drawn (two triangles each).
each() { echo "($(echo "$1" | field particles) - $(echo "$1" | field empty)) * 2000000 / $(echo "$1" | field triangles)" | bc -l; }

ours=() oursEmpty=() oursEach=() tested=() testedEach=() step=() peer=() peerEmpty=() peerEach=()
for ((i = 0; i < rounds; i++)); do
  line=$(build/bench/particle_bench "$data" "$frames")
  ours+=("$(echo "$line" | field particles)") oursEmpty+=("$(echo "$line" | field empty)") oursEach+=("$(each "$line")")
  oursTriangles=$(echo "$line" | field triangles)
  line=$(build/bench/particle_bench "$data" "$frames" alphatest)
  tested+=("$(echo "$line" | field particles)") testedEach+=("$(each "$line")")
  line=$(build/bench/irrlicht_particles "$data" "$frames" 2>/dev/null | tail -n 1)
  peer+=("$(echo "$line" | field particles)") peerEmpty+=("$(echo "$line" | field empty)") peerEach+=("$(each "$line")")
  peerTriangles=$(echo "$line" | field triangles)
  step+=("$(taskset -c 0 build/bench/particle_bench "$data" 0 | field step_ns)")
done
med() { printf '%s\n' "$@" | median; }
o=$(med "${ours[@]}") oe=$(med "${oursEmpty[@]}") on=$(med "${oursEach[@]}") s=$(med "${step[@]}")
t=$(med "${tested[@]}") tn=$(med "${testedEach[@]}")
p=$(med "${peer[@]}") pe=$(med "${peerEmpty[@]}") pn=$(med "${peerEach[@]}")
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), 32 emitters x 1,000 particles of half-size 1 at distance 150,"
echo "64 x 64 RGBA texture with trilinear filtering, source alpha / one, depth test on, depth writes off; $frames frames, $rounds rounds"
printf 'engine %.2f ms/frame (%s triangles, %.2f ms without particles), Irrlicht %.2f ms/frame (%s triangles, %.2f ms without)\n' \
  "$o" "$oursTriangles" "$oe" "$p" "$peerTriangles" "$pe"
printf 'frame ratio %.3f (target <= 0.7); per particle drawn: engine %.1f ns, Irrlicht %.1f ns, ratio %.3f\n' \
  "$(echo "$o / $p" | bc -l)" "$on" "$pn" "$(echo "$on / $pn" | bc -l)"
table_row "32 x 1,000 particles, frame (Irrlicht)" "$o" "$p" ms "<= 0.7"
printf 'with an alpha test as in the peer'"'"'s blend material (scene transp 1/255; fragments it drops add under 1/255): engine %.2f ms/frame, ratio %.3f; per particle %.1f ns, ratio %.3f\n' \
  "$t" "$(echo "$t / $p" | bc -l)" "$tn" "$(echo "$tn / $pn" | bc -l)"
printf 'engine step without drawing (births, update ticks, billboard corners; CPU 0): %.1f ns per particle\n' "$s"
