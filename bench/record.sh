#!/usr/bin/env bash
# Frame time of the benchmark scene (bench/scene_draw.sh) with every frame recorded as --record
# does against without, runs interleaved, medians of ROUNDS rounds; and where the recording's
# cost goes: reading each frame back (frame loop) and encoding and writing it (the recording's
# writer thread, which overlaps the drawing of the next frames).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-60}
rounds=${ROUNDS:-5}
data=$(mktemp -d)
out=$(mktemp -d)
trap 'rm -rf "$data" "$out"' EXIT
build/tools/make_demo_data "$data" >/dev/null

source bench/lib/stats.sh
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }

plain=() recorded=() read=() write=() size=""
for ((i = 0; i < rounds; i++)); do
  plain+=("$(build/bench/scene_bench "$data" "$frames" | field turning)")
  rm -f "$out"/*.png
  line=$(build/bench/scene_bench "$data" "$frames" "$out")
  recorded+=("$(echo "$line" | field turning)")
  read+=("$(echo "$line" | field read)")
  write+=("$(echo "$line" | field write)")
  size=$(du -k "$out/frame000010.png" | cut -f1)
done
p=$(printf '%s\n' "${plain[@]}" | median)
r=$(printf '%s\n' "${recorded[@]}" | median)
rd=$(printf '%s\n' "${read[@]}" | median)
wr=$(printf '%s\n' "${write[@]}" | median)
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), the scene of bench/scene_draw.sh with the camera"
echo "turning, $frames frames after 20 of warm-up, $rounds rounds; PNG: zlib level 1, rows unfiltered (${size} KB a frame)"
printf 'frame %.1f ms without recording, %.1f ms with it: ratio %.3f (target <= 1.3)\n' "$p" "$r" "$(echo "$r / $p" | bc -l)"
printf 'per recorded frame: read-back %.1f ms in the frame loop (%.0f%% of the frame), PNG encoding and writing %.1f ms on the writer thread (%.0f%% of the frame time)\n' \
  "$rd" "$(echo "100 * $rd / $r" | bc -l)" "$wr" "$(echo "100 * $wr / $r" | bc -l)"
